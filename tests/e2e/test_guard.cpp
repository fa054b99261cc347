// The end-to-end tests broadcast: they refuse to run anywhere but in a fresh
// network namespace holding nothing but loopback (tests/e2e/netns-run).

#include <ifaddrs.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

namespace {

class OnlyInPrivateNamespace : public ::testing::Environment {
public:
    void SetUp() override
    {
        ifaddrs* list = nullptr;
        if (getifaddrs(&list) != 0) return;
        bool foreign = false;
        for (ifaddrs* i = list; i != nullptr; i = i->ifa_next) {
            if (i->ifa_name != nullptr && std::strcmp(i->ifa_name, "lo") != 0) foreign = true;
        }
        freeifaddrs(list);
        if (foreign) {
            std::fprintf(stderr, "SKIPPED: run the end-to-end tests through tests/e2e/netns-run; "
                                 "this namespace has a real interface\n");
            std::exit(77);
        }
    }
};

[[maybe_unused]] ::testing::Environment* const g_guard =
    ::testing::AddGlobalTestEnvironment(new OnlyInPrivateNamespace);

}  // namespace
