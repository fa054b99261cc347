// image (frames from a device's camera or fingerprint sensor) and video
// (the device's frame capture switch).

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>

#include "cli/Commands.h"
#include "cli/Output.h"
#include "cli/Session.h"
#include "protocol/RegistrosComando.h"
#include "protocol/TCapturadorVTR1.h"

namespace zeda::cli {
namespace {

// Writes frames that a device sends to numbered files, and sends the device its frame capture
// requests. Frames come in as callbacks on the capture's threads, are packed into a FrameReceived
// and queued under a lock; runImage takes them out one at a time on the main thread, writes the
// file and prints a record. The queue is shared between the connector's callbacks and that loop,
// so it must be hooked up before the first device command. runVideo sends one action and never
// touches the queue.
struct FrameReceived {
    bool colour = false;
    int width = 0;
    int height = 0;
    int reader = 0;
    // Pieces that never arrived, as announced for this frame; 0 when nothing was announced.
    int missing = 0;
    // Set for grey frames only, while bytes is filled for colour ones. The colour flag decides
    // which of the two writeFrame reads, and it dereferences grey without a test.
    GrayImagePtr grey;
    Bytes bytes;
};

// Takes frames on the capture's threads and hands them to the main thread.
class FrameQueue final : public IReceptorImagem, public IReceptorVideo {
public:
    void ImagemRecebida(GrayImagePtr imagem, std::int32_t tipo) override
    {
        FrameReceived f;
        f.width = imagem->Width;
        f.height = imagem->Height;
        f.reader = tipo;
        // Moved last, because the width and height above are still read through the pointer.
        f.grey = std::move(imagem);
        push(std::move(f));
    }
    // The height comes last, after an ignored value. All four numbers share one type, so the
    // compiler would not notice a swapped pair.
    void QuadroRecebido(Bytes buffer, std::int32_t largura, std::int32_t tipo, std::int32_t, std::int32_t altura) override
    {
        FrameReceived f;
        f.colour = true;
        f.width = largura;
        f.height = altura;
        f.reader = tipo;
        f.bytes = std::move(buffer);
        push(std::move(f));
    }
    // A stalled frame is announced (with its missing pieces) just before it
    // is delivered as it stands.
    void Incompleto(int missing)
    {
        std::lock_guard<std::mutex> g(m_lock);
        // The count waits here for the next frame; a second announcement before that frame
        // replaces the first.
        m_missing = missing;
    }
    // Returns false, with f untouched, when the queue is still empty at the given time. A frame
    // already queued is handed over even if that time has passed, because the condition is tested
    // before waiting.
    bool Take(FrameReceived& f, std::chrono::steady_clock::time_point until)
    {
        std::unique_lock<std::mutex> g(m_lock);
        if (!m_cv.wait_until(g, until, [&] { return !m_frames.empty(); })) return false;
        f = std::move(m_frames.front());
        m_frames.pop_front();
        return true;
    }

private:
    void push(FrameReceived f)
    {
        std::lock_guard<std::mutex> g(m_lock);
        // The pending count goes to the next frame pushed, grey or colour, and is then cleared.
        // After Incompleto(3) and two frames, the first carries 3 and the second 0.
        f.missing = m_missing;
        m_missing = 0;
        m_frames.push_back(std::move(f));
        m_cv.notify_all();
    }

    // Guards both m_frames and m_missing, which are touched from the capture's threads and the
    // main thread.
    std::mutex m_lock;
    std::condition_variable m_cv;
    std::deque<FrameReceived> m_frames;
    int m_missing = 0;
};

void writeFrame(const std::string& path, const FrameReceived& f)
{
    // An existing file of the same name is replaced.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (f.colour) {
        out.write(reinterpret_cast<const char*>(f.bytes.data()), static_cast<std::streamsize>(f.bytes.size()));
    } else {
        SaveGrayImageBmp(*f.grey, out);
    }
    // Closing flushes what is still buffered, so a full disk shows in the stream state tested
    // next; the destructor would drop that error silently.
    out.close();
    if (!out) throw std::runtime_error("cannot write " + path);
}

int runImage(const GlobalOptions& opts, std::vector<std::string>& args)
{
    const auto count = TakeOption(args, "--count");
    const auto outDir = TakeOption(args, "--out");
    const auto seconds = TakeOption(args, "--seconds");
    RejectUnknownOptions(args);
    if (args.size() != 1 || !count || !outDir) {
        throw UsageError("usage: image ADDR --count N --out DIR [--seconds S]");
    }
    const DeviceAddress addr = ParseDeviceAddress(args[0]);
    const int wanted = ParseInt(*count, "count", 1, 1000000);
    const int limit = seconds ? ParseInt(*seconds, "seconds", 1, 86400) : 30;
    // The error code keeps this call from throwing. Its value is not looked at: the test that
    // follows decides, whether the folder is new or was there before.
    std::error_code ec;
    std::filesystem::create_directories(*outDir, ec);
    if (!std::filesystem::is_directory(*outDir)) throw UsageError("cannot create the folder \"" + *outDir + "\"");

    // Shared ownership: the notification handler holds its own copy, so the queue outlives any
    // call that handler makes.
    auto frames = std::make_shared<FrameQueue>();
    auto conector = Connect(opts, addr);
    // Frames are taken from the start; the acknowledgement form follows the
    // device's firmware and model once they are read.
    conector->DefinirOpcao(OPCAO_IMAGEM_PERDIDA, true);
    conector->DefinirOnNotificacao([frames](TConectorVTR1&, NotificacaoPtr n) {
        if (n && n->Tipo == 5) frames->Incompleto(static_cast<int>(n->Valor));
    });
    conector->Captura()->DefinirReceptorImagem(frames);
    // Both answers are dropped here; the calls are made for what the connector learns from them.
    WithFallbackKey(opts, *conector, [&] {
        conector->Versao();
        conector->ModeloEquipamento();
    });

    // One deadline for all the frames together, counted from here, so the time spent connecting is
    // not taken from it.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(limit);
    int arrived = 0;
    while (arrived < wanted && !StopRequested()) {
        FrameReceived f;
        // Waits in slices of at most 200 ms so that a stop request is noticed soon; the min keeps
        // the last slice from running past the deadline. The deadline is tested only when no frame
        // came, so frames already queued are still written.
        if (!frames->Take(f, std::min(until, std::chrono::steady_clock::now() + std::chrono::milliseconds(200)))) {
            if (std::chrono::steady_clock::now() >= until) break;
            continue;
        }
        ++arrived;
        char name[32];
        // Four digits are a minimum: frame 1 gives frame-0001.bmp, and the highest count gives
        // frame-1000000.bmp, 17 characters, which fits the buffer.
        std::snprintf(name, sizeof name, "frame-%04d.%s", arrived, f.colour ? "jpg" : "bmp");
        const std::string path = (std::filesystem::path(*outDir) / name).string();
        writeFrame(path, f);
        const Record r = {NumberField("frame", "Quadro", arrived),
                          TextField("kind", "Tipo", f.colour ? "colour" : "grey"),
                          NumberField("width", "Largura", f.width),
                          NumberField("height", "Altura", f.height),
                          NumberField("reader", "Leitor", f.reader),
                          NumberField("missing", "Faltando", f.missing),
                          TextField("file", "Arquivo", path)};
        if (opts.format == OutputFormat::Json) {
            std::cout << JsonObject(r) << std::endl;
        } else {
            WriteNameValueLines(std::cout, r);
            std::cout << std::endl;
        }
    }
    conector->Captura()->DefinirReceptorImagem(nullptr);
    conector->DefinirOnNotificacao({});
    // Reached after a timeout and also after a stop request; either way too few frames make the
    // command fail.
    if (arrived < wanted) {
        std::cerr << AddressText(addr) << ": " << arrived << " of " << wanted << " frames arrived in " << limit
                  << " s\n";
        return 1;
    }
    return 0;
}

int runVideo(const GlobalOptions& opts, std::vector<std::string>& args)
{
    RejectUnknownOptions(args);
    if (args.size() != 2) throw UsageError("usage: video ADDR once|start|stop|state");
    const DeviceAddress addr = ParseDeviceAddress(args[0]);
    const std::string& what = args[1];
    std::uint16_t action = 0;
    if (what == "once") {
        action = VIDEO_QUADRO;
    } else if (what == "start") {
        action = VIDEO_CONTINUO_LIGAR;
    } else if (what == "stop") {
        action = VIDEO_CONTINUO_DESLIGAR;
    } else if (what == "state") {
        action = VIDEO_ESTADO;
    } else {
        throw UsageError("expected once, start, stop or state: \"" + what + "\"");
    }
    // The action word has been checked by now, so a mistyped one never opens a connection.
    auto conector = Connect(opts, addr);
    const bool on = WithFallbackKey(opts, *conector, [&] { return conector->CapturarVideo(action); });
    // The returned flag is shown for "state" alone; the other actions print nothing when they
    // succeed.
    if (action == VIDEO_ESTADO) WriteRecords(std::cout, opts.format, {{TextField("video", "Vídeo", on ? "on" : "off")}});
    return 0;
}

}  // namespace

// The handlers receive their arguments without the command's own word, so args[0] is already ADDR.
void RegisterImageCommands(std::vector<CommandInfo>& out)
{
    out.push_back({"image", "image ADDR --count N --out DIR [--seconds S]",
                   "wait for N frames from the device and write them to DIR (grey as BMP, colour as JPEG)", runImage});
    out.push_back({"video", "video ADDR once|start|stop|state",
                   "ask for one frame, switch continuous video on or off, or show whether it is on", runVideo});
}

}  // namespace zeda::cli
