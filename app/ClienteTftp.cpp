#include "app/ClienteTftp.h"

#include "support/Format.h"
#include "support/Texto.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <memory>
#include <mutex>
#include <string_view>
#include <sys/stat.h>

namespace zeda {

namespace {

constexpr std::string_view kErrorPrefix = "TFTP error: ";
constexpr long kBlockSize = 512;
// How often the transfer loop wakes up to poll the cancel callback and the
// silence watchdog when nothing arrives.
constexpr int kPollMs = 50;

void initCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            throw ETftp(ETftp::Tipo::Comunicacao, "Falha ao iniciar a biblioteca de transferência TFTP");
    });
}

struct EasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct MultiDeleter {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// libcurl strips the leading "/" of the URL path and percent-decodes the rest
// to get the name it sends, so every byte but the unreserved ones is escaped:
// paths with "/", "\", ";mode=" or ".." then travel unchanged.
std::string escapeName(std::string_view name)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : name) {
        const auto b = static_cast<unsigned char>(c);
        if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || c == '-' || c == '_' ||
            c == '.' || c == '~') {
            out.push_back(c);
        } else {
            out.push_back('%');
            out.push_back(hex[b >> 4]);
            out.push_back(hex[b & 0x0F]);
        }
    }
    return out;
}

}  // namespace

ETftp::ETftp(Tipo tipo, const std::string& mensagem) : std::runtime_error(mensagem), m_tipo(tipo)
{
}

// The state the libcurl callbacks share with the transfer loop.
struct ClienteTftp::Transfer {
    const ClienteTftp* client = nullptr;
    bool upload = false;
    std::FILE* source = nullptr;  // upload
    curl_off_t sourceSize = -1;
    Bytes* sink = nullptr;  // download

    std::string deviceText;  // the last "TFTP error:" text libcurl reported
    bool hasDeviceText = false;
    bool cancelled = false;
    bool silent = false;  // the watchdog gave up
    bool readFailed = false;
    bool tooLarge = false;
    std::exception_ptr callbackError;  // thrown by a user callback, rethrown after libcurl returns

    std::uint64_t lastBytes = 0;
    std::chrono::steady_clock::time_point lastChange;
    std::chrono::milliseconds answerLimit{0};  // while no byte has moved
    std::chrono::milliseconds stallLimit{0};   // afterwards

    static std::size_t read(char* buffer, std::size_t size, std::size_t count, void* user);
    static std::size_t write(char* data, std::size_t size, std::size_t count, void* user);
    static int progress(void* user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t ultotal, curl_off_t ulnow);
    static int debug(CURL* easy, curl_infotype type, char* data, std::size_t size, void* user);

    // True when the transfer must end now.
    bool check(std::uint64_t bytes);
};

std::size_t ClienteTftp::Transfer::read(char* buffer, std::size_t size, std::size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    const std::size_t n = std::fread(buffer, 1, size * count, t->source);
    if (n == 0 && std::ferror(t->source) != 0) {
        t->readFailed = true;
        return CURL_READFUNC_ABORT;
    }
    return n;
}

std::size_t ClienteTftp::Transfer::write(char* data, std::size_t size, std::size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    if (t->sink->size() + n > LimiteLeitura) {
        t->tooLarge = true;
        return 0;  // libcurl ends the transfer with a write error
    }
    t->sink->insert(t->sink->end(), data, data + n);
    return n;
}

bool ClienteTftp::Transfer::check(std::uint64_t bytes)
{
    try {
        const auto now = std::chrono::steady_clock::now();
        if (bytes != lastBytes) {
            lastBytes = bytes;
            lastChange = now;
            if (client->m_progresso) client->m_progresso(bytes);
        }
        if (client->m_cancelar && client->m_cancelar()) {
            cancelled = true;
            return true;
        }
        if (now - lastChange > (lastBytes == 0 ? answerLimit : stallLimit)) {
            silent = true;
            return true;
        }
    } catch (...) {
        callbackError = std::current_exception();
        return true;
    }
    return false;
}

int ClienteTftp::Transfer::progress(void* user, curl_off_t, curl_off_t dlnow, curl_off_t, curl_off_t ulnow)
{
    auto* t = static_cast<Transfer*>(user);
    const curl_off_t bytes = t->upload ? ulnow : dlnow;
    return t->check(bytes > 0 ? static_cast<std::uint64_t>(bytes) : 0) ? 1 : 0;
}

int ClienteTftp::Transfer::debug(CURL*, curl_infotype type, char* data, std::size_t size, void* user)
{
    // The device's error text reaches us only through libcurl's verbose
    // lines, as "TFTP error: <text>\n".
    if (type != CURLINFO_TEXT) return 0;
    std::string_view line(data, size);
    if (line.substr(0, kErrorPrefix.size()) != kErrorPrefix) return 0;
    line.remove_prefix(kErrorPrefix.size());
    if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
    auto* t = static_cast<Transfer*>(user);
    t->deviceText = Latin1ParaUtf8(line);
    t->hasDeviceText = true;
    return 0;
}

ClienteTftp::ClienteTftp()
{
    initCurlOnce();
}

void ClienteTftp::run(Transfer& transfer, const std::string& nomeRemoto, Limits limits)
{
    if (m_host.empty()) throw ETftp(ETftp::Tipo::Comunicacao, "Endereço do equipamento não informado");
    if (nomeRemoto.empty()) throw ETftp(ETftp::Tipo::Comunicacao, "Nome do arquivo remoto não informado");

    // Declared before the handles, which may write to it until they are freed.
    char errorBuffer[CURL_ERROR_SIZE] = {};
    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
    if (!easy || !multi) throw ETftp(ETftp::Tipo::Comunicacao, "Falha ao iniciar a transferência TFTP");
    CURL* e = easy.get();

    const std::string url = Format("tftp://%s:%d/%s", {m_host, static_cast<unsigned>(m_porta), escapeName(nomeRemoto)});
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "tftp");
    curl_easy_setopt(e, CURLOPT_PATH_AS_IS, 1L);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(e, CURLOPT_TFTP_BLKSIZE, kBlockSize);
    // No options in the request, so the device answers with ACK 0 and never
    // with an option acknowledgement: libcurl takes a repeated OACK (the
    // device resending it after a lost first block) for the start of the
    // transfer and sends the file's next 512 bytes as block 1 again, which
    // drops a block from the image. A repeated ACK 0 only resends block 1.
    // The blocks are 512 bytes, TFTP's own size, either way.
    curl_easy_setopt(e, CURLOPT_TFTP_NO_OPTIONS, 1L);
    // Without a time-out a silent peer stalls libcurl for minutes.
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.total.count()));
    // libcurl sizes the resending of the request from the time left at the
    // start, which the connect time-out bounds: with a few seconds here the
    // request goes out again after a second or two instead of after a large
    // share of the whole limit.
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.answer.count()));
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &Transfer::progress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(e, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(e, CURLOPT_DEBUGFUNCTION, &Transfer::debug);
    curl_easy_setopt(e, CURLOPT_DEBUGDATA, &transfer);
    if (transfer.upload) {
        curl_easy_setopt(e, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(e, CURLOPT_READFUNCTION, &Transfer::read);
        curl_easy_setopt(e, CURLOPT_READDATA, &transfer);
        // Progress of the upload is counted against this size.
        curl_easy_setopt(e, CURLOPT_INFILESIZE_LARGE, transfer.sourceSize);
    } else {
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::write);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, &transfer);
    }

    transfer.client = this;
    transfer.answerLimit = limits.answer;
    transfer.stallLimit = limits.stall;
    transfer.lastChange = std::chrono::steady_clock::now();

    // The multi interface lets the loop wake every kPollMs, so a cancel
    // request or a silent device is noticed without waiting for libcurl's
    // own one-second timers.
    if (curl_multi_add_handle(multi.get(), e) != CURLM_OK)
        throw ETftp(ETftp::Tipo::Comunicacao, "Falha ao iniciar a transferência TFTP");
    struct Attached {
        CURLM* multi;
        CURL* easy;
        ~Attached() { curl_multi_remove_handle(multi, easy); }
    } attached{multi.get(), e};
    CURLcode result = CURLE_OK;
    bool done = false;
    while (!done) {
        int running = 0;
        CURLMcode mc = curl_multi_perform(multi.get(), &running);
        if (mc == CURLM_OK && running > 0) {
            if (transfer.check(transfer.lastBytes)) {
                result = CURLE_ABORTED_BY_CALLBACK;
                break;
            }
            mc = curl_multi_poll(multi.get(), nullptr, 0, kPollMs, nullptr);
        }
        if (mc != CURLM_OK) {
            throw ETftp(ETftp::Tipo::Comunicacao, std::string("Erro de comunicação TFTP: ") + curl_multi_strerror(mc));
        }
        int pending = 0;
        while (CURLMsg* message = curl_multi_info_read(multi.get(), &pending)) {
            if (message->msg == CURLMSG_DONE) {
                result = message->data.result;
                done = true;
            }
        }
    }

    if (transfer.callbackError) std::rethrow_exception(transfer.callbackError);
    if (result == CURLE_OK) return;
    if (transfer.cancelled) throw ETftp(ETftp::Tipo::Cancelado, "Transferência TFTP cancelada");
    if (transfer.hasDeviceText) throw ETftp(ETftp::Tipo::Equipamento, transfer.deviceText);
    if (transfer.silent || result == CURLE_OPERATION_TIMEDOUT)
        throw ETftp(ETftp::Tipo::TempoEsgotado, "Tempo esgotado esperando resposta TFTP do equipamento");
    if (transfer.readFailed) throw ETftp(ETftp::Tipo::Arquivo, "Erro ao ler o arquivo enviado por TFTP");
    if (transfer.tooLarge) throw ETftp(ETftp::Tipo::Comunicacao, "Arquivo recebido por TFTP grande demais");
    const std::string detail = errorBuffer[0] != '\0' ? std::string(errorBuffer) : curl_easy_strerror(result);
    throw ETftp(ETftp::Tipo::Comunicacao, "Erro de comunicação TFTP: " + detail);
}

void ClienteTftp::Enviar(const std::string& arquivoLocal, const std::string& nomeRemoto)
{
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(arquivoLocal.c_str(), "rb"));
    if (!file) throw ETftp(ETftp::Tipo::Arquivo, Format("Não foi possível abrir o arquivo %s", {arquivoLocal}));
    Transfer transfer;
    transfer.upload = true;
    transfer.source = file.get();
    struct stat info {};
    if (::fstat(::fileno(file.get()), &info) != 0 || !S_ISREG(info.st_mode))
        throw ETftp(ETftp::Tipo::Arquivo, Format("Não foi possível abrir o arquivo %s", {arquivoLocal}));
    transfer.sourceSize = static_cast<curl_off_t>(info.st_size);
    run(transfer, nomeRemoto, {m_tempoLimite, m_tempoResposta, m_tempoSemProgresso});
}

Bytes ClienteTftp::Receber(const std::string& nomeRemoto, std::chrono::milliseconds limite)
{
    Bytes data;
    Transfer transfer;
    transfer.sink = &data;
    run(transfer, nomeRemoto, {limite, std::min(limite, m_tempoResposta), limite});
    return data;
}

bool AguardarRespostaBootLoaderTftp(ClienteTftp& cliente, const std::string& ip, std::chrono::milliseconds limite)
{
    cliente.setHost(ip);
    try {
        cliente.Receber("$$$", limite);
    } catch (const ETftp& e) {
        return e.tipo() == ETftp::Tipo::Equipamento && std::string_view(e.what()).starts_with("Unsupported");
    }
    return false;
}

}  // namespace zeda
