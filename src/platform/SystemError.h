#pragma once
#include <QString>

// The system's own text for an error number (errno), as every message of the
// program that passes on a reason of the system's words it.
namespace SystemError {

QString Text(int error);

} // namespace SystemError
