/*
 * Closes the held descriptor, if any, before taking the new one.
 */
#include "sim/device/UniqueFd.h"

#include <unistd.h>

namespace zeda::sim {

void UniqueFd::reset(int fd)
{
    if (m_fd >= 0) ::close(m_fd);
    m_fd = fd;
}

}  // namespace zeda::sim
