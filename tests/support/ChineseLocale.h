// The locale the program runs with, for test programs whose windows show
// weekday and month names: include once per test program.
#pragma once

#include <gtest/gtest.h>

#include <wx/intl.h>

#include <memory>

namespace testsupport {

/// Sets zh_CN for the whole test program; fails it when the locale is missing.
class ChineseLocale : public testing::Environment {
public:
    void SetUp() override {
        locale_ = std::make_unique<wxLocale>();
        ASSERT_TRUE(locale_->Init(wxLANGUAGE_CHINESE_SIMPLIFIED, wxLOCALE_DONT_LOAD_DEFAULT))
            << "the zh_CN.UTF-8 locale must be installed";
    }
    void TearDown() override { locale_.reset(); }

private:
    std::unique_ptr<wxLocale> locale_;
};

inline testing::Environment* const chineseLocale =
    testing::AddGlobalTestEnvironment(new ChineseLocale);

}  // namespace testsupport
