// A thousand transfers in a row against the simulated calculator, sending a
// group file and receiving the calculator's memory in turn, leave the
// process's open descriptors and its heap where they were after the first
// few.
#include <dirent.h>
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdio>
#include <string>
#include <vector>

#include "link/line_driver.h"
#include "link/send_file.h"
#include "tests/support/conversation_rig.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/status_printing.h"
#include "tests/support/var_file_bytes.h"
#include "types/link_status.h"
#include "types/var_types.h"

namespace {

using namespace korvex;
using korvex::testing::Bytes;
namespace status = link::status;

int openDescriptors() {
    DIR* dir = opendir("/proc/self/fd");
    if (dir == nullptr) return -1;
    int n = 0;
    while (readdir(dir) != nullptr) ++n;
    closedir(dir);
    return n;
}

// Heap bytes in use (0 where the allocator does not say, as under the
// sanitizers, whose leak checker watches instead).
size_t heapInUse() {
    return mallinfo2().uordblks;
}

TEST(TransferResources, AThousandTransfersLeaveDescriptorsAndMemoryWhereTheyWere) {
    korvex::testing::ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    const Bytes real = {0x00, 0x00, 0xFC, 0x50, 0, 0, 0, 0, 0, 0};
    Bytes group = korvex::testing::varEntry(0, "A", real);
    korvex::testing::appendBytes(group, korvex::testing::varEntry(12, "S", {2, 0, 'h', 'i'}));
    ASSERT_TRUE(korvex::testing::writeBytes("GROUP.47G", korvex::testing::varFileImage(group)));

    korvex::testing::ConversationRig rig;
    rig.calc.store({0, "A", real});
    rig.calc.store({12, "S", {2, 0, 'h', 'i'}});
    ASSERT_TRUE(rig.start());

    constexpr int kTransfers = 1000;
    constexpr int kWarmUp = 20;
    int descriptors = 0;
    size_t heap = 0;
    for (int i = 0; i < kTransfers; ++i) {
        SCOPED_TRACE(::testing::Message() << "transfer " << i + 1);
        if (i == kWarmUp) {
            descriptors = openDescriptors();
            heap = heapInUse();
        }
        if (i % 2 == 0) {
            ASSERT_EQ(sendFile(rig.line, "GROUP.47G", varfile::kind::kGrouped), status::kDone);
            ASSERT_EQ(sendEotGetAck(rig.line), status::kDone);
            link::disarmAbort();
            rig.line.releaseLines();
        } else {
            rig.session.pressSend({});
            korvex::testing::Receiver rx{rig.line};
            std::vector<std::string> names;
            ASSERT_EQ(rx.receiveAll(&names), status::kDone);
            ASSERT_EQ(names.size(), 2u);
        }
        ASSERT_TRUE(rig.session.waitForRecords(static_cast<size_t>(i) + 1, 20000));
    }
    EXPECT_EQ(openDescriptors(), descriptors);
    // The calculator keeps a record of every conversation, a few hundred
    // bytes each; anything beyond that would be a leak.
    const size_t after = heapInUse();
    std::printf(
        "after %d transfers: %d descriptors open, as after %d; heap %zu bytes, %zu after "
        "the first %d\n",
        kTransfers, openDescriptors(), kWarmUp, after, heap, kWarmUp);
    EXPECT_LT(after, heap + 512 * 1024);
}

}  // namespace
