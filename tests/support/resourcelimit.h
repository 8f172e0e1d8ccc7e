// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <csignal>

#include <sys/resource.h>

// Lowers one of this process's resource limits while it lives: RLIMIT_FSIZE
// makes writes beyond a size fail as on a full disk, RLIMIT_NOFILE stops
// files from opening. Both work on root too, whom file modes don't stop.
class ResourceLimit {
public:
    ResourceLimit(int resource, rlim_t value)
        : m_resource(resource)
    {
        getrlimit(m_resource, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN); // report EFBIG instead of killing
        rlimit limit = m_old;
        limit.rlim_cur = value;
        setrlimit(m_resource, &limit);
    }
    ~ResourceLimit()
    {
        setrlimit(m_resource, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    ResourceLimit(const ResourceLimit&) = delete;
    ResourceLimit& operator=(const ResourceLimit&) = delete;

private:
    int m_resource;
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};
