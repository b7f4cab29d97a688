/*
 * Returns strerror's text for an errno value, decoded as local 8-bit.
 */
#include "SystemError.h"

#include <cstring>

namespace SystemError {

QString Text(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace SystemError
