// As at the program's end, the engine's worker threads (recording, sound,
// frame writers) are joined before the test program destroys its statics.
#include "platform/kernel/worker_thread.h"

#include <gtest/gtest.h>

namespace {

class JoinWorkersAtEnd : public ::testing::Environment {
public:
    void TearDown() override { platform::joinWorkerThreads(); }
};

[[maybe_unused]] const ::testing::Environment* const joinWorkersAtEnd =
    ::testing::AddGlobalTestEnvironment(new JoinWorkersAtEnd);

} // namespace
