/*
 * Asks a plugin for a parameter's string through callPointer, with a local 257-byte buffer that
 * the plugin fills.
 */
#include "tools/hosting/string_query.h"

#include <array>

namespace hosting {

ffgl::FFResult queryString(const PluginModule& module, ffgl::FFUInt32 code, ffgl::FFUInt32 parameterIndex,
                           ffgl::FFInstanceID instance, std::string& text) {
  std::array<char, 257> buffer{};
  ffgl::GetStringStruct query{};
  query.parameterNumber = parameterIndex;
  query.stringBuffer.address = buffer.data();
  query.stringBuffer.maxToWrite = static_cast<ffgl::FFUInt32>(buffer.size() - 1);
  const ffgl::FFResult result = module.callPointer(code, &query, instance).UIntValue;
  // Copies up to the first NUL: a short answer ends at its own length, and a 256-byte one at the
  // zeroed last byte.
  if (result == ffgl::FF_SUCCESS) text = buffer.data();
  return result;
}

}  // namespace hosting
