/*
 * Checks the conversions between text and address with port, and between text and MAC, in both
 * directions. The parsers do not fail on bad text: the address parser returns what it could split
 * plus a validity flag, and the MAC parser puts zero where a pair cannot be read.
 */
#include "app/FormasTexto.h"

#include <gtest/gtest.h>

namespace zeda {
namespace {

TEST(LerEnderecoPorta, SplitsAddressAndPort)
{
    // Address and port are compared for invalid texts as well: the part before the first colon is
    // kept as it stands, and an unreadable port becomes 5546.
    struct Case {
        const char* texto;
        const char* ip;
        std::uint16_t porta;
        bool valido;
    };
    const Case cases[] = {
        {"192.168.0.50", "192.168.0.50", 5546, true},
        {"192.168.0.50:6000", "192.168.0.50", 6000, true},
        {"192.168.0.50:70000", "192.168.0.50", 5546, false},  // does not fit in 16 bits
        {"192.168.0.50:65535", "192.168.0.50", 65535, true},
        {"192.168.0.50:0", "192.168.0.50", 0, true},
        {"192.168.0.50:", "192.168.0.50", 5546, false},
        {"192.168.0.50:60a", "192.168.0.50", 5546, false},
        {"192.168.0.50:-1", "192.168.0.50", 5546, false},
        {"192.168.0.50:6000:1", "192.168.0.50", 5546, false},  // only the first ":" splits
        {"coletor:6000", "coletor", 6000, false},              // the port is fine, the IP is not
        {"192.168.0.256", "192.168.0.256", 5546, false},
        {"", "", 5546, false},
    };
    for (const Case& c : cases) {
        const EnderecoPorta e = LerEnderecoPorta(c.texto);
        EXPECT_EQ(e.IP, c.ip) << c.texto;
        EXPECT_EQ(e.Porta, c.porta) << c.texto;
        EXPECT_EQ(e.Valido, c.valido) << c.texto;
    }
}

TEST(FormatarEnderecoPorta, OmitsTheCommandPortAndReadsBack)
{
    EXPECT_EQ(FormatarEnderecoPorta("10.1.2.3", 5546), "10.1.2.3");
    EXPECT_EQ(FormatarEnderecoPorta("10.1.2.3", 6000), "10.1.2.3:6000");
    // 5546 matters here because it is left out of the text and must come back as the default; 0
    // and 65535 are the ends of the range.
    for (const std::uint16_t porta : {0, 1, 5546, 5547, 65535}) {
        const EnderecoPorta e = LerEnderecoPorta(FormatarEnderecoPorta("10.1.2.3", porta));
        EXPECT_TRUE(e.Valido);
        EXPECT_EQ(e.Porta, porta);
    }
}

TEST(MAC, FormatsLowerCaseAndReadsAnySeparator)
{
    const Mac mac = {0x00, 0x0A, 0xBB, 0xC0, 0x0D, 0xFE};
    EXPECT_EQ(FormatarMAC(mac), "00:0a:bb:c0:0d:fe");
    EXPECT_EQ(LerMAC(FormatarMAC(mac)), mac);
    EXPECT_EQ(LerMAC("00-0A-BB-C0-0D-FE"), mac);
    EXPECT_EQ(LerMAC("00 0a bb c0 0d fe trailing"), mac);
}

TEST(MAC, BadOrMissingPairsReadAsZero)
{
    // Pairs are read at fixed steps of three characters. In "0011:22:33:44:55" they become "00",
    // "1:", "2:", "3:", "4:" and a final "5", so only the last gives a value, 0x05. One bad digit
    // clears its whole pair, as in "2g", and leaves the others alone.
    struct Case {
        const char* texto;
        Mac mac;
    };
    const Case cases[] = {
        {"", {}},
        {"00:11:22", {0x00, 0x11, 0x22, 0, 0, 0}},
        {"00:11:22:33:44:5", {0x00, 0x11, 0x22, 0x33, 0x44, 0x05}},  // a half pair at the end
        {"zz:11:2g:33:44:55", {0, 0x11, 0, 0x33, 0x44, 0x55}},
        {"+1:11:22:33:44:55", {0, 0x11, 0x22, 0x33, 0x44, 0x55}},
        {"0011:22:33:44:55", {0, 0, 0, 0, 0, 0x05}},  // a missing separator shifts every pair
    };
    for (const Case& c : cases)
        EXPECT_EQ(LerMAC(c.texto), c.mac) << c.texto;
}

}  // namespace
}  // namespace zeda
