#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace lumora::test {

// While it lives, file permissions bind this process even when it runs as root (it drops the
// capabilities that override them), so a folder without write permission refuses writes.
class PermissionsBind {
public:
    PermissionsBind() : m_dropped(setOverridingCapabilities(false)) {}
    ~PermissionsBind()
    {
        if (m_dropped)
            setOverridingCapabilities(true);
    }
    PermissionsBind(const PermissionsBind&) = delete;
    PermissionsBind& operator=(const PermissionsBind&) = delete;

private:
    static bool setOverridingCapabilities(bool on)
    {
        constexpr unsigned kOverriding = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
        if (::syscall(SYS_capget, &header, data) != 0)
            return false;
        if (on)
            data[0].effective |= data[0].permitted & kOverriding;
        else if ((data[0].effective & kOverriding) == 0)
            return false;
        else
            data[0].effective &= ~kOverriding;
        return ::syscall(SYS_capset, &header, data) == 0;
    }

    bool m_dropped = false;
};

} // namespace lumora::test
