// Placement decided by procedural parameters: forest sites and "PARAMETER"
// arrangements.

#include "BaumObjekt.h"

namespace Velkor {

TreeSiteTest treeSiteTest(const XMLNode&) { return {}; }

} // namespace Velkor
