/*
 * Writes an RGBA image as a binary PAM file. A text header gives the width, the height and a depth
 * of 4, and the rows follow in reverse of their stored order at four bytes per pixel.
 */
#include "tools/ffgl-host/snapshot/pam_file.h"

#include <cstdio>

namespace ffgl_host {

bool writePam(const std::string& path, const hosting::Image& image, std::string& error) {
  // Binary mode: on Windows a text stream would turn every 0x0A byte into two.
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    error = "cannot write " + path;
    return false;
  }
  std::fprintf(file, "P7\nWIDTH %u\nHEIGHT %u\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n", image.width,
               image.height);
  const std::size_t rowBytes = std::size_t{image.width} * 4;
  bool written = true;
  // The condition tests before it decrements, so the body sees rows height-1 down to 0 and an
  // empty image writes no rows; a 160x90 image writes 90 rows of 640 bytes.
  for (std::uint32_t row = image.height; row-- > 0;) {
    written = written && std::fwrite(image.pixels.data() + row * rowBytes, 1, rowBytes, file) == rowBytes;
  }
  // The file is closed even after a failed write, and a failed close counts as a failure too.
  written = std::fclose(file) == 0 && written;
  if (!written) error = "cannot write all of " + path;
  return written;
}

}  // namespace ffgl_host
