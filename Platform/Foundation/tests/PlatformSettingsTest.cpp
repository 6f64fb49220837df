// Where a program keeps its data when nothing names a root: in the person's home, from HOME or,
// where HOME is unset or not a full path (cron, a service), from the password database; never a
// folder in /tmp that every user of the machine shares.
#include "Foundation/PlatformSettings.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace tessel {

namespace {

// Sets or unsets a variable for the life of the object.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value) : name_(name)
    {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedVariable()
    {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(PlatformSettingsDataRoot, WithoutAUsableHomeTheHomeComesFromThePasswordDatabase)
{
    const passwd* entry = getpwuid(geteuid());
    const std::string fromDatabase = entry && entry->pw_dir && entry->pw_dir[0] == '/' ? entry->pw_dir : "";
    ScopedVariable sandbox("TESSEL_SANDBOX_ROOT", nullptr), data("XDG_DATA_HOME", nullptr);
    const struct {
        const char* home;
        std::string root;
    } cases[] = {{nullptr, fromDatabase.empty() ? "" : fromDatabase + "/.local/share/Tessel"},
                 {"", fromDatabase.empty() ? "" : fromDatabase + "/.local/share/Tessel"},
                 {"relative/home", fromDatabase.empty() ? "" : fromDatabase + "/.local/share/Tessel"},
                 {"/home/someone", "/home/someone/.local/share/Tessel"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.home ? c.home : "(unset)");
        ScopedVariable home("HOME", c.home);
        EXPECT_EQ(PlatformSettings::defaultSandboxRoot(), c.root);
        EXPECT_NE(PlatformSettings::defaultSandboxRoot().rfind("/tmp/", 0), 0u);
    }
}

}  // namespace

}  // namespace tessel
