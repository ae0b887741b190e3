#pragma once
// A comma-decimal locale (de_DE.UTF-8) for the whole process, set the way a Qt program's start
// sets the user's locale (LC_ALL in the environment, then setlocale(LC_ALL, "")), and undone at
// the end of the scope. scripts/install-deps makes the locale; without it available() is false
// and why() says so.

#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>

class CommaLocale {
public:
    static constexpr const char* kName = "de_DE.UTF-8";

    CommaLocale()
    {
        if (const char* v = std::getenv("LC_ALL"))
            oldEnv_ = v;
        oldLocale_ = std::setlocale(LC_ALL, nullptr);
        setenv("LC_ALL", kName, 1);
        ok_ = std::setlocale(LC_ALL, "") != nullptr && std::string(std::localeconv()->decimal_point) == ",";
        if (!ok_)
            restore();
    }
    ~CommaLocale()
    {
        if (ok_)
            restore();
    }
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

    bool available() const { return ok_; }
    std::string why() const
    {
        return std::string("the locale ") + kName +
               " is not installed (scripts/install-deps generates it), so the comma decimal mark cannot be tried";
    }

private:
    void restore()
    {
        if (oldEnv_)
            setenv("LC_ALL", oldEnv_->c_str(), 1);
        else
            unsetenv("LC_ALL");
        std::setlocale(LC_ALL, oldLocale_.c_str());
    }

    std::optional<std::string> oldEnv_;
    std::string oldLocale_;
    bool ok_ = false;
};
