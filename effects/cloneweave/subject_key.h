// Which "Subject Key" options key by the input's alpha alone.
#pragma once

namespace cloneweave {

// "Input Alpha (keyed)" and "Whole Picture" (and any option past the list, which
// keys like "Input Alpha (keyed)"); the colour keys, "Bright Subject" to "Blue
// Screen", are options 1 to 4.
inline bool keysByAlphaAlone(int matte) { return matte < 1 || matte > 4; }

}  // namespace cloneweave
