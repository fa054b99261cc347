/*
 * Checks the two texts shown for a received notification, its kind and its detail, and a few
 * smaller text helpers. The notif and cartao builders fill a notification, registro and
 * bytesSeguidos make binary payloads for it, and a Caso row pairs it with the expected texts. One
 * parameterised test runs once per row, so another case takes only a new row. Reader names, hex
 * dump and debug text have plain tests of their own.
 */
#include "app/TextoNotificacao.h"

#include <gtest/gtest.h>

#include <ostream>

#include <string>

namespace zeda {
namespace {

TNotificacaoVTR1 notif(std::uint8_t tipo, std::string texto = {}, std::int64_t valor = 0)
{
    TNotificacaoVTR1 n;
    n.Tipo = tipo;
    n.Texto = std::move(texto);
    n.Valor = valor;
    return n;
}

TNotificacaoVTR1 cartao(std::int32_t leitor, std::uint8_t tipoLeitor, std::uint8_t status, std::string texto,
                        Bytes bytes = {}, std::uint16_t c16 = 0, std::uint8_t c8 = 0, std::int64_t valor = 0)
{
    TNotificacaoVTR1 n = notif(NOTIF_CARTAO, std::move(texto), valor);
    n.Leitor = leitor;
    n.TipoLeitor = tipoLeitor;
    n.StatusLeitura = status;
    n.BytesCartao = std::move(bytes);
    n.Codigo16 = c16;
    n.Codigo8 = c8;
    return n;
}

// 16 bytes of an access record: days, minutes, person, kind, IC, seconds byte.
std::string registro(unsigned dias, unsigned minutos, std::int32_t pessoa, int tipo, int ic, int segundos)
{
    // -5 becomes 0xFFFFFFFB here, so the shifts below work on an unsigned value and give the bytes
    // FB FF FF FF, lowest first.
    const auto p = static_cast<std::uint32_t>(pessoa);
    // Day 0 is 2000-01-02, so 1 day and 61 minutes read as 2000-01-03 01:01. Of the seconds byte
    // only the low six bits count: 0xC5 gives 5. The IC at byte 10 is shown for kinds 10 and 11
    // but not for kind 3.
    const unsigned char b[16] = {static_cast<unsigned char>(dias),        static_cast<unsigned char>(dias >> 8),
                                 static_cast<unsigned char>(minutos),     static_cast<unsigned char>(minutos >> 8),
                                 static_cast<unsigned char>(p),           static_cast<unsigned char>(p >> 8),
                                 static_cast<unsigned char>(p >> 16),     static_cast<unsigned char>(p >> 24),
                                 static_cast<unsigned char>(tipo),        0x77,
                                 static_cast<unsigned char>(ic),          static_cast<unsigned char>(segundos),
                                 0x11,                                    0x22,
                                 0x33,                                    0x44};
    // The length is given because the record holds zero bytes, at which a constructor taking only
    // the pointer would stop.
    return std::string(reinterpret_cast<const char*>(b), 16);
}

// Counts up from 01 and wraps after FF, so a byte tells its position. Byte 404 is 404 - 256 = 148,
// hex 94, which ends the Template row; that text starts at 05, so the first four bytes are
// skipped.
std::string bytesSeguidos(std::size_t n)
{
    std::string s;
    for (std::size_t i = 0; i < n; ++i)
        s += static_cast<char>(i + 1);
    return s;
}

// antigo is the one option handed to TextoDeNotificacao. In the card rows it reverses the bytes:
// 01 02 03 04 is shown as 04030201.
struct Caso {
    const char* nome;
    TNotificacaoVTR1 n;
    bool antigo;
    const char* tipo;
    const char* detalhe;
};

// CTest names the case by it.
void PrintTo(const Caso& c, std::ostream* os)
{
    *os << c.nome;
}

// GoogleTest builds the test name from this, so each nome must be unique and hold only letters,
// digits or underscores.
std::string NomeCaso(const testing::TestParamInfo<Caso>& info)
{
    return info.param.nome;
}

class TextoDeNotificacaoTeste : public testing::TestWithParam<Caso> {};

TEST_P(TextoDeNotificacaoTeste, GivesTheRowTexts)
{
    const Caso& c = GetParam();
    const TextoNotificacao t = TextoDeNotificacao(c.n, {c.antigo});
    EXPECT_EQ(t.Tipo, c.tipo);
    EXPECT_EQ(t.Detalhe, c.detalhe);
}

// In the Sensors row the 64-bit value is four 16-bit words: from the top, 0001 went up, 0002 went
// down, 0003 was before and 000F is now. A keypad text starting with a backspace is a cancel, and
// what follows it is dropped. An access record with zero days and minutes has an empty date even
// with 30 seconds set, and one of two bytes is read as if zeros followed.
INSTANTIATE_TEST_SUITE_P(
    EveryKind, TextoDeNotificacaoTeste,
    testing::Values(
        Caso{"KeypadText", notif(NOTIF_TECLADO, "12#"), false, "Teclado", "\"12#\""},
        Caso{"KeypadWithValue", notif(NOTIF_TECLADO, "5", 3), false, "Teclado", "\"5\" (3)"},
        Caso{"KeypadCancel", notif(NOTIF_TECLADO, "\b1"), false, "Teclado", "(Anula)"},
        Caso{"KeypadCancelWithValue", notif(NOTIF_TECLADO, "\b", 2), false, "Teclado", "(Anula) (2)"},
        Caso{"KeypadLatin1", notif(NOTIF_TECLADO, "\xE7"), false, "Teclado", "\"ç\""},
        Caso{"IButton", notif(NOTIF_IBUTTON, "", 0x01A2B3C4D5E6F708), false, "IButton", "01A2B3C4D5E6F708"},
        Caso{"IButtonNegative", notif(NOTIF_IBUTTON, "", -1), false, "IButton", "FFFFFFFFFFFFFFFF"},
        Caso{"CardText", cartao(1, 2, 0, "12345"), false, "Cartão", "(1-RFID) 12345"},
        Caso{"CardFailure", cartao(2, 1, 2, "x", {1, 2, 3, 4}), false, "Cartão", "(2-MiFARE) {FALHA}"},
        Caso{"CardOtherStatus", cartao(1, 3, 3, "erro"), false, "Cartão", "(1-Cod.Barra) ???:erro"},
        Caso{"CardBytes", cartao(1, 1, 1, "", {0x01, 0x02, 0x03, 0xAB}), false, "Cartão", "(1-MiFARE) 010203AB:"},
        Caso{"CardBytesOldFormat", cartao(1, 1, 1, "", {0x01, 0x02, 0x03, 0x04}), true, "Cartão",
             "(1-MiFARE) 04030201:"},
        Caso{"CardCodes", cartao(3, 9, 1, "77", {0xDE, 0xAD}, 0x1A, 0x0B, 42), false, "Cartão",
             "(3-Wiegand) DEAD:[001A][0B]42:77"},
        Caso{"CardUnknownReader", cartao(1, 6, 0, "9"), false, "Cartão", "(1-?(6)) 9"},
        Caso{"Heartbeat", notif(NOTIF_VIDA, "", 17), false, "Heartbeat", "17"},
        Caso{"HeartbeatSync", notif(NOTIF_VIDA, "S"), false, "Heartbeat (sincr.)", "0"},
        Caso{"Sensors", notif(NOTIF_SENSORES, "", 0x000100020003000F), false, "Sensores",
             "atual: 000F; anterior: 0003; desceu: 0002; subiu: 0001"},
        Caso{"LostImage", notif(NOTIF_IMAGEM_PERDIDA, "00A1", 3), false, "Imagem perdida", "Falta: 3; ult.id = 00A1"},
        Caso{"Template", notif(NOTIF_TEMPLATE, bytesSeguidos(404), 31), false, "Template",
             "31 minúcias: 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 ... 8B 8C 8D 8E 8F 90 91 92 93 94"},
        Caso{"TemplateShort", notif(NOTIF_TEMPLATE, bytesSeguidos(6), 1), false, "Template",
             "1 minúcias: 05 06 ... "},
        Caso{"AccessRecord", notif(NOTIF_ACESSO, registro(1, 61, -5, 3, 9, 0xC5)), false, "Registro",
             "d/h=2000-01-03 01:01:05, tipo=3, pessoa=-5"},
        Caso{"AccessRecordIC", notif(NOTIF_ACESSO, registro(366, 0, 1234, 10, 7, 0)), false, "Registro",
             "d/h=2001-01-02 00:00:00, tipo=10, pessoa=1234, IC=7"},
        Caso{"AccessRecordIC11", notif(NOTIF_ACESSO, registro(0, 1439, 1, 11, 2, 59)), false, "Registro",
             "d/h=2000-01-02 23:59:59, tipo=11, pessoa=1, IC=2"},
        Caso{"AccessRecordNoDate", notif(NOTIF_ACESSO, registro(0, 0, 8, 1, 0, 30)), false, "Registro",
             "d/h=, tipo=1, pessoa=8"},
        Caso{"AccessRecordShort", notif(NOTIF_ACESSO, std::string("\x01\x00", 2)), false, "Registro",
             "d/h=2000-01-03 00:00:00, tipo=0, pessoa=0"},
        Caso{"Transfer", notif(NOTIF_TRANSFERENCIA), false, "? (7)", "?"},
        Caso{"Unknown", notif(42), false, "? (42)", "?"}),
    NomeCaso);

TEST(NomeTipoLeitor, NamesKnownKindsAndMarksOthers)
{
    const std::pair<int, const char*> casos[] = {{1, "MiFARE"},      {2, "RFID"},     {3, "Cod.Barra"},
                                                 {4, "Engolidor"},   {5, "Multileitor"}, {7, "ISO15693"},
                                                 {8, "FeliCA"},      {9, "Wiegand"},  {0, "?(0)"},
                                                 {10, "?(10)"}};
    for (const auto& [tipo, nome] : casos)
        EXPECT_EQ(NomeTipoLeitor(tipo), nome) << tipo;
}

TEST(DumpHex, SixteenBytesALineJoinedByCrLf)
{
    EXPECT_EQ(DumpHex(""), "");
    EXPECT_EQ(DumpHex(std::string("\x00\xFF\x0a", 3)), "00 FF 0A");
    // CR LF stands only between lines: 17 bytes give one full line, a break and 11, with no break
    // at the end.
    const std::string dump = DumpHex(bytesSeguidos(17));
    EXPECT_EQ(dump, "01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10\r\n11");
}

TEST(TextoDepuracao, ReadsBackWhatItWrites)
{
    // These are the bytes 10 3A 00 01: reading back has to take everything after the third colon
    // as data, and the explicit length keeps the zero byte.
    const std::string dados("\x10:\x00\x01", 4);  // a separator inside the bytes
    const DatagramaDepuracao casos[] = {
        {"127.0.0.5", 5546, true, dados},
        {"", 5600, false, dados},  // a broadcast has no address
        {"10.0.0.1", 0, false, ""},
    };
    for (const DatagramaDepuracao& d : casos) {
        const auto lido = LerTextoDepuracao(TextoDepuracao(d));
        ASSERT_TRUE(lido) << d.IP;
        EXPECT_EQ(lido->IP, d.IP);
        EXPECT_EQ(lido->Porta, d.Porta);
        EXPECT_EQ(lido->Enviado, d.Enviado);
        EXPECT_EQ(lido->Dados, d.Dados);
    }
    EXPECT_EQ(TextoDepuracao({"127.0.0.5", 5546, true, "AB"}), "127.0.0.5:5546:1:AB");
    // A text that lacks its last fields, or whose port is no number, gives an empty result.
    EXPECT_FALSE(LerTextoDepuracao("127.0.0.5:5546"));
    EXPECT_FALSE(LerTextoDepuracao("127.0.0.5:x:1:AB"));
    EXPECT_EQ(SentidoDepuracao(true), "<=");
    EXPECT_EQ(SentidoDepuracao(false), "=>");
}

}  // namespace
}  // namespace zeda
