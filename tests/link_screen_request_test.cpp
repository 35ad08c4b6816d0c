// The display request over a virtual cable: the simulated calculator answers
// with its display, or misbehaves on demand; a scripted peer sends images of
// other lengths than 1024 bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "link/line.h"
#include "link/line_driver.h"
#include "link/packets.h"
#include "link/screen_request.h"
#include "platform/port/port_map.h"
#include "platform/terminal/headless_terminal.h"
#include "platform/terminal/keyboard.h"
#include "platform/terminal/terminal_backend.h"
#include "sim/calc_faults.h"
#include "sim/calc_session.h"
#include "sim/calc_wire.h"
#include "sim/calculator.h"
#include "support/cable_view.h"
#include "support/packet_bytes.h"
#include "tests/support/port_targets.h"
#include "tests/support/status_printing.h"
#include "types/link_status.h"
#include "varfile/var_file.h"

namespace korvex::link {
namespace {

using Bytes = std::vector<uint8_t>;

// Every bit the program sends or receives is one handshake with two writes
// of its data register.
constexpr uint32_t kWritesPerByte = 16;

// The program's port LPT1 on a cable; the calculator's end is either a
// simulated calculator or a scripted wire.
struct Rig {
    testing::TempCableFile cable;
    platform::HeadlessTerminal terminal;
    zq47::Calculator calc;
    zq47::CalcSession session{calc};
    zq47::CalcWire wire;
    std::unique_ptr<testing::CableView> view;
    Line line;

    Rig() {
        platform::resetKeyboard();
        platform::setTerminal(&terminal);
        resetLineDriver();
        installKeyboardHook();
        calc.setPacketWaitMs(2500);
        // Marks what a failed request must not touch.
        image.fill(0xEE);
    }
    ~Rig() {
        session.stop();
        wire.stop();
        view.reset();
        line.close();
        resetLineDriver();
        testing::clearPortTargets();
        platform::setTerminal(nullptr);
        platform::resetKeyboard();
    }
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;

    // Opens LPT1 on the cable.
    bool open() {
        if (cable.path().empty()) return false;
        testing::setPortTarget(1, cable.target());
        if (line.open(1) != status::kDone) return false;
        view = std::make_unique<testing::CableView>(cable.path());
        return view->ok();
    }
    bool startCalculator() { return open() && session.start(cable.path()); }
    bool attachWire() { return open() && wire.attach(cable.path()); }

    bool addFault(const char* text) {
        zq47::Fault f;
        std::string error;
        if (!zq47::parseFault(text, f, error)) return false;
        calc.faults().add(f);
        return true;
    }

    // The request with the abort armed, as the screen makes it. writes
    // counts the program's writes to its data register during the request.
    LinkStatus request() {
        const uint32_t before = view->pcCount();
        armAbort();
        const LinkStatus result = requestScreenImage(line, image);
        writes = view->pcCount() - before;
        disarmAbort();
        line.releaseLines();
        return result;
    }
    uint32_t writes = 0;

    // Where the request leaves the display.
    ScreenImage image{};

    bool bufferUntouched() const {
        return std::all_of(image.begin(), image.end(), [](uint8_t v) { return v == 0xEE; });
    }
};

TEST(ScreenRequest, TheCalculatorsDisplayLandsInTheImage) {
    Rig rig;
    zq47::DisplayImage& d = rig.calc.display();
    d = zq47::Calculator::defaultDisplay();
    d[0] |= 0x80;
    d[1023] |= 0x01;
    ASSERT_TRUE(rig.startCalculator());

    ASSERT_EQ(rig.request(), status::kDone);
    // Request, acknowledgement, 1030 bytes of data packet, acknowledgement.
    EXPECT_EQ(rig.writes, (4u + 4u + 1030u + 4u) * kWritesPerByte);
    const ScreenImage& image = rig.image;
    EXPECT_TRUE(std::equal(image.begin(), image.end(), d.begin()));

    ASSERT_TRUE(rig.session.waitForRecords(1, 20000));
    EXPECT_EQ(rig.session.records()[0].kind, zq47::ConversationRecord::Kind::ScreenRequest);
    EXPECT_EQ(rig.session.records()[0].status, 0);
}

// Each way the request fails, and how far it got: the program's writes to
// its data register, 16 for every byte moved in either direction (request
// 0-3, acknowledgement 4-7, data 8-1037, acknowledgement 1038-1041).
TEST(ScreenRequestFailures, EachEndsWithItsStatusAndNothingMoreIsSent) {
    constexpr uint32_t W = kWritesPerByte;
    struct Case {
        const char* what;
        const char* fault;  // null for none
        bool calculatorOn;
        bool typeEsc;  // Esc once the acknowledgement has arrived
        LinkStatus status;
        uint32_t writes;
    };
    const Case cases[] = {
        // The first bit of the request: a wire pulled and never answered;
        // the caller's releaseLines lets it go.
        {"calculator switched off", nullptr, false, false, status::kTimeout, 1},
        // No waitForPeer before the data: a calculator that does not go on
        // at once ends the request within the handshake limit.
        {"silent after its acknowledgement", "silent:8", true, false, status::kTimeout, 8 * W},
        {"Esc while the image comes", "pause:1500,on=data", true, true, status::kUserAbort, 8 * W},
        {"damaged data", "checksum,on=data", true, false, status::kChecksumError, 1042 * W},
        {"request answered with a checksum error", "command:0x5A,on=ack", true, false,
         status::kChecksumError, 8 * W},
        {"variable header instead of data", "command:0x06,on=data", true, false,
         status::kWrongCommand, 12 * W},
        {"another machine", "machine-id:7,on=data", true, false, status::kBadMachineId, 12 * W},
        {"more data than the file buffer holds", "length:=65535,on=data", true, false,
         status::kPacketTooLong, 12 * W},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        if (c.fault) {
            ASSERT_TRUE(rig.addFault(c.fault)) << c.fault;
        }
        ASSERT_TRUE(c.calculatorOn ? rig.startCalculator() : rig.open());
        bool typed = false;
        if (c.typeEsc) {
            const uint32_t start = rig.view->pcCount();
            rig.terminal.setPollFeeder([&typed, &rig, start](platform::HeadlessTerminal& t) {
                if (!typed && rig.view->pcCount() - start >= 8 * W) {
                    typed = true;
                    t.pushTypedKey(platform::keys::kEsc);
                }
            });
        }
        EXPECT_EQ(rig.request(), c.status);
        EXPECT_EQ(rig.writes, c.writes);
        EXPECT_EQ(typed, c.typeEsc);
        if (c.status == status::kPacketTooLong) {
            EXPECT_TRUE(rig.bufferUntouched()) << "nothing of the packet stored";
        }
        rig.terminal.setPollFeeder(nullptr);
    }
}

// A peer that answers the request with an image of its own length.
TEST(ScreenRequestLengths, ShortImagesArePaddedWithLightPixelsAndLongOnesCut) {
    struct Case {
        const char* what;
        size_t length;
    };
    const Case cases[] = {
        {"ten bytes", 10},
        {"no data at all", 0},
        {"1023 bytes", 1023},
        {"1100 bytes", 1100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        ASSERT_TRUE(rig.attachWire());
        Bytes data(c.length);
        for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7 + 1);
        auto peer = std::async(std::launch::async, [&rig, &data] {
            uint8_t got[4];
            if (rig.wire.receiveBytes(got, 4) != 0) return -10;
            if (Bytes(got, got + 4) != Bytes{5, 109, 0, 0}) return -11;
            const Bytes ack = {133, 86, 0, 0};
            if (rig.wire.sendBytes(ack.data(), ack.size()) != 0) return -12;
            const Bytes packet = korvex::testing::packetBytes(133, 21, data);
            if (rig.wire.sendBytes(packet.data(), packet.size()) != 0) return -13;
            if (rig.wire.receiveBytes(got, 4) != 0) return -14;
            return Bytes(got, got + 4) == Bytes{5, 86, 0, 0} ? 0 : -15;
        });
        EXPECT_EQ(rig.request(), status::kDone);
        EXPECT_EQ(peer.get(), 0) << "the peer saw the request and the acknowledgement";

        const ScreenImage& image = rig.image;
        Bytes expected(data.begin(), data.begin() + static_cast<long>(std::min<size_t>(
                                                        data.size(), kScreenImageSize)));
        expected.resize(kScreenImageSize, 0);
        EXPECT_EQ(Bytes(image.begin(), image.end()), expected);
    }
}

}  // namespace
}  // namespace korvex::link
