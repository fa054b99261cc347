/*
 * Holds the driver log and the last device password for the whole process, and converts text
 * between UTF-8 and Windows-1252. A password is checked by deriving its key once, then stored as
 * UTF-8 behind a mutex; the fallback key is derived afresh from that text on each request.
 * Deriving goes through the Windows-1252 conversion, so a text that cannot be converted is refused
 * before it replaces the stored one. Password buffers held here are overwritten before they are
 * released or reused.
 */
#include "app/RegistroDriver.h"

#include "support/Caminhos.h"
#include "support/Format.h"

#include <openssl/crypto.h>

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>

namespace zeda {

// ---------------------------------------------------------------- driver log

TLogArquivo& LogDriver()
{
    // Initialisation of a local static runs once even when several threads arrive together, and
    // the others wait for it. The log is switched on last, after its name and rotation are set. If
    // the setup throws, the next call tries again.
    static const std::unique_ptr<TLogArquivo> log = [] {
        auto novo = std::make_unique<TLogArquivo>();
        novo->setNomeArquivo(CaminhoLogs("ZEDAlog.log"));
        novo->setComDataHora(true);
        novo->setRotacao(RotacaoDiaria);
        novo->setAtivo(true);
        return novo;
    }();
    return *log;
}

void RegistrarDriver(std::string_view linha)
{
    LogDriver().Registrar(linha);
}

// ---------------------------------------------------------------- Windows-1252

namespace {

// The code points of bytes 0x80-0x9F; 0 where the code page has no character.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// Decodes one UTF-8 sequence at `pos`, strictly: no overlong forms, no
// surrogates, nothing above U+10FFFF. Returns the length used, 0 when invalid.
std::size_t decodeUtf8(std::string_view text, std::size_t pos, char32_t& code)
{
    // Reading through uint8_t keeps bytes from 0x80 up positive, so the mask tests and shifts work
    // whether or not char is signed.
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t lead = byte(pos);
    std::size_t length = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
        code = lead;
        return 1;
    }
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        code = lead & 0x1F;
        // The smallest code point that needs this length. It exposes overlong forms: C0 AF would
        // decode to 0x2F, which is below 0x80.
        minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        code = lead & 0x0F;
        minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        code = lead & 0x07;
        minimum = 0x10000;
    } else {
        // A continuation byte (0x80-0xBF) or a byte from 0xF8 up cannot start a sequence.
        return 0;
    }
    // Refuses a sequence cut off by the end of the text, before the loop reads its bytes.
    if (pos + length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(pos + i) & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC, the euro
        // sign.
        code = (code << 6) | (byte(pos + i) & 0x3F);
    }
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

bool toWindows1252(char32_t code, char& byte)
{
    // U+0080-U+009F are control characters, not the code page's characters
    // at those bytes, so they are refused like any other missing character.
    if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) {
        byte = static_cast<char>(code);
        return true;
    }
    // The index gives the byte: U+20AC is entry 0 and becomes 0x80, U+0153 is entry 28 and becomes
    // 0x9C.
    for (std::size_t i = 0; i < kHighControls.size(); ++i) {
        if (kHighControls[i] != 0 && kHighControls[i] == code) {
            byte = static_cast<char>(0x80 + i);
            return true;
        }
    }
    return false;
}

}  // namespace

bool Utf8ParaWindows1252(std::string_view utf8, std::string& saida, std::string* recusado)
{
    saida.clear();
    // Each sequence yields one byte, so the output cannot outgrow this reserve. That matters for
    // passwords: a reallocation would free a partial copy without wiping it.
    saida.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        char32_t code = 0;
        const std::size_t length = decodeUtf8(utf8, pos, code);
        char byte = 0;
        if (length == 0 || !toWindows1252(code, byte)) {
            if (recusado != nullptr) *recusado = length == 0 ? std::string() : std::string(utf8.substr(pos, length));
            return false;
        }
        saida.push_back(byte);
        pos += length;
    }
    return true;
}

std::string Windows1252ParaUtf8(std::string_view bytes)
{
    std::string saida;
    saida.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        const auto byte = static_cast<std::uint8_t>(c);
        char32_t code = byte;
        // An undefined byte keeps its own number, so 0x81 becomes U+0081. Utf8ParaWindows1252
        // refuses that code point, so those five bytes do not survive a round trip.
        if (byte >= 0x80 && byte < 0xA0 && kHighControls[byte - 0x80] != 0) code = kHighControls[byte - 0x80];
        if (code < 0x80) {
            saida.push_back(static_cast<char>(code));
        } else if (code < 0x800) {
            saida.push_back(static_cast<char>(0xC0 | (code >> 6)));
            saida.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else {
            // Three bytes are enough, as the largest code point in the table is U+2122.
            saida.push_back(static_cast<char>(0xE0 | (code >> 12)));
            saida.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            saida.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }
    return saida;
}

// ---------------------------------------------------------------- device password

namespace {

// Wipes a text before its memory is given back, so a password does not linger
// in freed memory.
void wipe(std::string& text)
{
    // OPENSSL_cleanse is used because a plain memset on memory about to be released may be
    // optimised away. It must run before clear(), which sets the size to zero.
    if (!text.empty()) OPENSSL_cleanse(text.data(), text.size());
    text.clear();
}

// The mutex guards senha, and each function that touches the text locks it first. The destructor
// wipes the password at process exit.
struct PasswordHolder {
    std::mutex mutex;
    std::string senha;

    ~PasswordHolder() { wipe(senha); }
};

PasswordHolder& holder()
{
    static PasswordHolder instance;
    return instance;
}

}  // namespace

Chave DerivarChaveSenha(std::string_view senhaUtf8)
{
    std::string bytes;
    std::string recusado;
    if (!Utf8ParaWindows1252(senhaUtf8, bytes, &recusado)) {
        // The output may already hold the characters converted before the refused one, so it is
        // wiped on this path too.
        wipe(bytes);
        if (recusado.empty()) throw ESenhaInvalida("A senha contém bytes que não formam um texto válido.");
        throw ESenhaInvalida(Format("A senha contém o caractere \"%s\", que não pode ser usado em senhas de "
                                    "equipamentos. Use letras, algarismos e símbolos do alfabeto latino.",
                                    {recusado}));
    }
    const Chave chave = DerivarChave(bytes);
    wipe(bytes);
    return chave;
}

std::string SenhaEquipamento()
{
    PasswordHolder& h = holder();
    std::lock_guard lock(h.mutex);
    // The copy is made while the lock is still held, since the guard is released after the return
    // value is built.
    return h.senha;
}

void DefinirSenhaEquipamento(std::string_view senhaUtf8)
{
    // Called only for its exception; the key is dropped. An empty text skips the check because it
    // means clearing the password.
    if (!senhaUtf8.empty()) (void)DerivarChaveSenha(senhaUtf8);  // refuses before anything changes
    PasswordHolder& h = holder();
    std::lock_guard lock(h.mutex);
    // The old text is wiped first because assign may move to a larger buffer and free the old one
    // as it is.
    wipe(h.senha);
    h.senha.assign(senhaUtf8);
}

std::optional<Chave> ChaveSenhaEquipamento()
{
    PasswordHolder& h = holder();
    std::lock_guard lock(h.mutex);
    if (h.senha.empty()) return std::nullopt;
    // Derived with the lock held, so the text cannot change halfway. It already passed this same
    // conversion when it was stored.
    return DerivarChaveSenha(h.senha);
}

}  // namespace zeda
