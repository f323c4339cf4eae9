// Every family has its own file now; no style draws the plain cut in place
// of its routine any more.
#include "Quill/render/effects.h"

namespace nv {

std::vector<int> PendingEffectStyles() { return {}; }

} // namespace nv
