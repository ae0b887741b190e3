#pragma once
// While it lives, the calling thread has no right to override file permissions (root's
// CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH), so a folder made read-only refuses it as it refuses
// any user. Capabilities belong to a thread: other threads keep theirs. Changes nothing for a
// user without those rights.

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

class NoPermissionOverride {
public:
    NoPermissionOverride()
    {
        savedOk_ = ::syscall(SYS_capget, &header_, saved_) == 0;
        if (!savedOk_)
            return;
        __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        ::syscall(SYS_capset, &header_, lowered);
    }
    ~NoPermissionOverride()
    {
        if (savedOk_)
            ::syscall(SYS_capset, &header_, saved_);
    }
    NoPermissionOverride(const NoPermissionOverride&) = delete;
    NoPermissionOverride& operator=(const NoPermissionOverride&) = delete;

private:
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2]{};
    bool savedOk_ = false;
};
