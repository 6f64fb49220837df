/*
 * Holds the process-wide platform settings in one Settings record behind one mutex. Every getter
 * and setter goes through locked, which takes the mutex and passes the record to a lambda, so
 * getters return copies. defaults fills the record on first use from the environment: LANG, the
 * executable's folder, TESSEL_ variables and the user's home. reset rebuilds it the same way and
 * drops every value set since.
 */
#include "Foundation/PlatformSettings.h"
#include "Dispatch/DispatchShutdown.h"

#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <vector>

namespace tessel {

namespace {

struct Settings {
    // Read as a plain number; the screen-size getters treat 1 differently from every other value.
    int idiom = 0;
    float scale = 2.0f;
    float screenWidth = 0;  // 0: the idiom's own size
    float screenHeight = 0;
    std::vector<std::string> languages;
    std::string localeIdentifier;
    std::string machine;
    std::string model = "iPhone";
    std::string version = "6.1";
    std::string mainBundle;
    std::string bundleIdentifier = "com.tessel.TesselHost";
    std::string sandbox;
    double networkTimeoutScale = 1;
    // Stays empty until setCanSendMail is called, so callers can tell "never set" from false.
    std::optional<bool> canSendMail;
};

// An unset or empty variable gives the fallback.
std::string envOr(const char* name, std::string fallback)
{
    const char* v = std::getenv(name);
    return v && *v ? std::string(v) : fallback;
}

// "pt_BR.UTF-8" -> "pt_BR"; "C" and "POSIX" -> "en_US".
std::string localeFromEnvironment(std::string locale)
{
    // Cuts at the first '.' or '@', so "de_DE@euro" becomes "de_DE"; an empty result falls back
    // like "C".
    locale = locale.substr(0, locale.find_first_of(".@"));
    if (locale.empty() || locale == "C" || locale == "POSIX") return "en_US";
    return locale;
}

// "pt_BR.UTF-8" -> "pt-BR"; "C" and "POSIX" -> "en".
std::string languageFromLocale(std::string locale)
{
    locale = locale.substr(0, locale.find_first_of(".@"));
    if (locale.empty() || locale == "C" || locale == "POSIX") return "en";
    // Underscores become hyphens, so "pt_BR" becomes "pt-BR", and the fallback "en" stays "en".
    for (auto& c : locale)
        if (c == '_') c = '-';
    return locale;
}

Settings defaults()
{
    Settings s;
    // The two LANG fallbacks differ, so with LANG unset the languages are {"en"} and the locale is
    // "en_US".
    s.languages = {languageFromLocale(envOr("LANG", "en"))};
    s.localeIdentifier = localeFromEnvironment(envOr("LANG", "en_US"));
    utsname u{};
    s.machine = uname(&u) == 0 ? u.machine : "unknown";
    std::error_code ec;
    // The bundle path is the executable's folder read through /proc/self/exe, or "." if that link
    // can't be read; TESSEL_MAIN_BUNDLE overrides both.
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    s.mainBundle = envOr("TESSEL_MAIN_BUNDLE", ec ? std::string(".") : exe.parent_path().string());
    s.sandbox = PlatformSettings::defaultSandboxRoot();
    // strtod gives 0 for text that isn't a number, and zero or negative falls back to 1, so "abc"
    // gives 1 and "2.5" gives 2.5.
    double scale = std::strtod(envOr("TESSEL_NETWORK_TIMEOUT_SCALE", "1").c_str(), nullptr);
    s.networkTimeoutScale = scale > 0 ? scale : 1;
    return s;
}

std::mutex& mutex()
{
    static std::mutex m;
    return m;
}

Settings& settings()
{
    // Never destroyed: the log sink reads the sandbox root from threads that may outlive main.
    static Settings* s = DispatchShutdown::freedAtUnload(new Settings(defaults()));
    return *s;
}

// Returns whatever f returns, which is nothing for the setters; the mutex is held for the whole
// call.
template <class F>
auto locked(F f)
{
    std::lock_guard lock(mutex());
    return f(settings());
}

}  // namespace

int PlatformSettings::interfaceIdiom()
{
    return locked([](Settings& s) { return s.idiom; });
}
void PlatformSettings::setInterfaceIdiom(int idiom)
{
    locked([&](Settings& s) { s.idiom = idiom; });
}
float PlatformSettings::screenWidth()
{
    // An unset width is 768 for idiom 1 and 320 otherwise; setScreenSize(0, 0) goes back to these
    // sizes.
    return locked([](Settings& s) { return s.screenWidth > 0 ? s.screenWidth : s.idiom == 1 ? 768.0f : 320.0f; });
}
float PlatformSettings::screenHeight()
{
    return locked([](Settings& s) { return s.screenHeight > 0 ? s.screenHeight : s.idiom == 1 ? 1024.0f : 480.0f; });
}
void PlatformSettings::setScreenSize(float width, float height)
{
    locked([&](Settings& s) {
        s.screenWidth = width;
        s.screenHeight = height;
    });
}
float PlatformSettings::screenScale()
{
    return locked([](Settings& s) { return s.scale; });
}
void PlatformSettings::setScreenScale(float scale)
{
    locked([&](Settings& s) { s.scale = scale; });
}
std::vector<std::string> PlatformSettings::preferredLanguages()
{
    return locked([](Settings& s) { return s.languages; });
}
void PlatformSettings::setPreferredLanguages(std::vector<std::string> languages)
{
    locked([&](Settings& s) { s.languages = std::move(languages); });
}
std::string PlatformSettings::localeIdentifier()
{
    return locked([](Settings& s) { return s.localeIdentifier; });
}
void PlatformSettings::setLocaleIdentifier(std::string identifier)
{
    locked([&](Settings& s) { s.localeIdentifier = std::move(identifier); });
}
std::string PlatformSettings::machineName()
{
    return locked([](Settings& s) { return s.machine; });
}
void PlatformSettings::setMachineName(std::string name)
{
    locked([&](Settings& s) { s.machine = std::move(name); });
}
std::string PlatformSettings::deviceModel()
{
    return locked([](Settings& s) { return s.model; });
}
void PlatformSettings::setDeviceModel(std::string model)
{
    locked([&](Settings& s) { s.model = std::move(model); });
}
std::string PlatformSettings::systemVersion()
{
    return locked([](Settings& s) { return s.version; });
}
void PlatformSettings::setSystemVersion(std::string version)
{
    locked([&](Settings& s) { s.version = std::move(version); });
}
std::string PlatformSettings::mainBundlePath()
{
    return locked([](Settings& s) { return s.mainBundle; });
}
void PlatformSettings::setMainBundlePath(std::string path)
{
    locked([&](Settings& s) { s.mainBundle = std::move(path); });
}
std::string PlatformSettings::bundleIdentifier()
{
    return locked([](Settings& s) { return s.bundleIdentifier; });
}
void PlatformSettings::setBundleIdentifier(std::string identifier)
{
    locked([&](Settings& s) { s.bundleIdentifier = std::move(identifier); });
}
std::string PlatformSettings::sandboxRoot()
{
    return locked([](Settings& s) { return s.sandbox; });
}
std::string PlatformSettings::homeFolder()
{
    // HOME is used only if it is an absolute path.
    if (const char* home = std::getenv("HOME"); home && home[0] == '/') return home;
    // Cron and services run without HOME: the person's home is still theirs, never a shared /tmp.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(std::size_t(size > 0 ? size : 16384));
    passwd entry{};
    passwd* found = nullptr;
    // Any lookup failure, or a home that isn't absolute, gives an empty string.
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir ||
        found->pw_dir[0] != '/')
        return {};
    return found->pw_dir;
}
std::string PlatformSettings::defaultSandboxRoot()
{
    // The order is TESSEL_SANDBOX_ROOT as given, then XDG_DATA_HOME/Tessel if absolute, then the
    // home's .local/share/Tessel, and empty with no home. It reads the environment on every call
    // without the mutex, which lets defaults call it while reset holds the lock.
    if (const char* sandbox = std::getenv("TESSEL_SANDBOX_ROOT"); sandbox && *sandbox) return sandbox;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') return std::string(xdg) + "/Tessel";
    const std::string home = homeFolder();
    return home.empty() ? std::string() : home + "/.local/share/Tessel";
}
void PlatformSettings::setSandboxRoot(std::string path)
{
    locked([&](Settings& s) { s.sandbox = std::move(path); });
}
std::optional<bool> PlatformSettings::canSendMail()
{
    return locked([](Settings& s) { return s.canSendMail; });
}
void PlatformSettings::setCanSendMail(bool can)
{
    locked([&](Settings& s) { s.canSendMail = can; });
}
double PlatformSettings::networkTimeoutScale()
{
    return locked([](Settings& s) { return s.networkTimeoutScale; });
}
void PlatformSettings::setNetworkTimeoutScale(double scale)
{
    // Applies the same rule as at startup: a scale that isn't positive becomes 1.
    locked([&](Settings& s) { s.networkTimeoutScale = scale > 0 ? scale : 1; });
}
void PlatformSettings::reset()
{
    // defaults runs while the mutex is held, so it must not call any getter that goes through
    // locked. It reads the environment again, so variables changed since startup take effect.
    locked([](Settings& s) { s = defaults(); });
}

}  // namespace tessel
