#include "tools/ffgl-host/bench/cases.h"

namespace ffgl_host {

namespace {

struct Size {
  std::uint32_t width, height;
};

std::string sizeText(Size size) { return std::to_string(size.width) + "x" + std::to_string(size.height); }

}  // namespace

std::vector<BenchCase> benchCases() {
  // Every setting that adds texture reads or covers more of the frame at once.
  const std::vector<std::string> worst = {"Copies=32",       "Blur Older=1", "Quality=High",
                                          "Direction=Circle", "Float=1",      "Look=Glow Outline"};
  std::vector<BenchCase> cases;
  for (Size size : {Size{640, 360}, Size{1280, 720}, Size{1920, 1080}, Size{2560, 1440}, Size{3840, 2160}}) {
    cases.push_back({"default " + sizeText(size), size.width, size.height, {}});
  }
  for (Size size : {Size{1280, 720}, Size{1920, 1080}}) {
    cases.push_back({"worst " + sizeText(size), size.width, size.height, worst});
  }
  for (int copies : {2, 8, 16, 32}) {
    cases.push_back({"copies " + std::to_string(copies) + " 1920x1080", 1920, 1080,
                     {"Copies=" + std::to_string(copies)}});
  }
  // The opaque scene with the live picture stepped aside, as on an opaque clip with
  // "Front Copy" "Hidden": every copy shows everywhere, the trail pass's worst case
  // for culling. With the defaults the live picture hides the whole trail.
  cases.push_back({"hidden front 1920x1080", 1920, 1080, {"Front Copy=Hidden"}});
  // The effect as it is used: a keyed subject that leaves most of the frame empty.
  for (BenchScene scene : {BenchScene::Performer, BenchScene::Small}) {
    const std::string name = sceneName(scene);
    cases.push_back({name + " default 1920x1080", 1920, 1080, {}, scene});
    cases.push_back({name + " worst 1920x1080", 1920, 1080, worst, scene});
  }
  return cases;
}

}  // namespace ffgl_host
