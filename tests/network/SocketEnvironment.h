// Sockets used from worker threads need the toolkit's socket layer set up on
// the main thread first, as the application does at start-up.
#pragma once

#include <gtest/gtest.h>

#include <wx/socket.h>

namespace nettest {

class SocketEnvironment : public testing::Environment {
public:
    void SetUp() override { ASSERT_TRUE(wxSocketBase::Initialize()); }
    void TearDown() override { wxSocketBase::Shutdown(); }
};

}  // namespace nettest
