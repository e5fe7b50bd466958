#pragma once
// Who kept or switched off a correction.
#include <QString>

namespace Corrections {

// The name of the user the program runs for, recorded with a correction.
QString loginName();

} // namespace Corrections
