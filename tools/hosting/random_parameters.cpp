/*
 * Makes `count` parameter writes from one SeededRandom built from `seed`, picking each target
 * among the parameters that take a float value.
 */
#include "tools/hosting/random_parameters.h"

#include "tools/hosting/seeded_random.h"

namespace hosting {

std::vector<ParameterWrite> randomParameterWrites(const std::vector<ParameterInfo>& parameters, std::uint64_t seed,
                                                  int count) {
  std::vector<const ParameterInfo*> writable;
  for (const ParameterInfo& parameter : parameters) {
    // Text and file parameters take strings and events take no lasting value, so both are left
    // out.
    if (!isTextType(parameter.type) && parameter.type != ffgl::FF_TYPE_EVENT) writable.push_back(&parameter);
  }
  std::vector<ParameterWrite> writes;
  // With nothing writable the result is empty whatever `count` is; a count of 0 or less also gives
  // none.
  if (writable.empty()) return writes;
  SeededRandom random(seed);
  for (int i = 0; i < count; ++i) {
    const ParameterInfo& parameter = *writable[random.below(static_cast<std::uint32_t>(writable.size()))];
    float value;
    // An option with an element list gets one of its elements' values; an option with no elements
    // falls through to a value in its range.
    if (parameter.type == ffgl::FF_TYPE_OPTION && !parameter.elements.empty()) {
      value = parameter.elements[random.below(static_cast<std::uint32_t>(parameter.elements.size()))].value;
    } else if (parameter.type == ffgl::FF_TYPE_BOOLEAN) {
      value = static_cast<float>(random.below(2));
    } else {
      // The value is scaled into the parameter's min to max, which is 0 to 1 when code 41 gave no
      // range.
      value = parameter.min + (parameter.max - parameter.min) * random.unit();
    }
    writes.push_back({parameter.index, value});
  }
  return writes;
}

}  // namespace hosting
