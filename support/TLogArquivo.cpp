#include "support/TLog.h"

#include "support/Arquivo.h"
#include "support/TThreadGenerica.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <utility>

namespace zeda {

// The file the writer keeps open between lines, or none.
struct TLogArquivo::OpenFile {
    int fd = -1;
    std::string name;
    bool createdNow = false;

    ~OpenFile() { close(); }

    void close()
    {
        if (fd >= 0) ::close(fd);
        fd = -1;
        name.clear();
        createdNow = false;
    }

    bool open(const std::string& fileName)
    {
        close();
        int handle = ::open(fileName.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        bool created = false;
        if (handle < 0 && errno == ENOENT) {
            handle = ::open(fileName.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            created = handle >= 0;
            // Someone else created it in between: use it as an existing file.
            if (handle < 0 && errno == EEXIST) handle = ::open(fileName.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        }
        if (handle < 0) return false;
        // Others may read the log while it is open, but not write to it.
        if (::flock(handle, LOCK_EX | LOCK_NB) != 0) {
            ::close(handle);
            return false;
        }
        fd = handle;
        name = fileName;
        createdNow = created;
        return true;
    }

    void writeLine(const std::string& fileName, const std::string& line, bool flush)
    {
        if (fd < 0 || name != fileName) {
            if (!open(fileName)) return;  // the line is lost; logging goes on
        }
        const std::string bytes = line + "\r\n";
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        if (flush) DescarregarArquivo(fd);
        // A file created for this line is reopened as an existing file for
        // the next one.
        if (createdNow) close();
    }
};

TLogArquivo::TLogArquivo() : m_file(std::make_unique<OpenFile>())
{
}

TLogArquivo::~TLogArquivo()
{
    if (!m_writer) return;
    m_writer->requestTerminate();
    // Taking the lock orders the request before the writer's next check.
    {
        std::lock_guard lock(m_queueMutex);
    }
    m_wake.notify_all();
    m_writer->waitFor();
    m_writer.reset();
}

std::string TLogArquivo::NomeArquivo() const
{
    std::lock_guard lock(m_queueMutex);
    return m_nomeArquivo;
}

void TLogArquivo::setNomeArquivo(std::string nome)
{
    std::lock_guard lock(m_queueMutex);
    m_nomeArquivo = std::move(nome);
}

void TLogArquivo::Escrever(const std::string& linha)
{
    // The file is chosen when the line is logged, so a line stamped just
    // before midnight goes to that day's file even if written after it.
    const std::chrono::year_month_day data = agora().data();
    const int rotacao = Rotacao();
    std::lock_guard lock(m_queueMutex);
    m_queue.push_back(Pendente{NomeArquivoRotacao(m_nomeArquivo, rotacao, data), linha});
    if (!m_writer) m_writer = std::make_unique<TThreadGenerica>(0, [this](TThreadGenerica& t) { writerLoop(t); });
    m_wakeUp = true;
    m_wake.notify_one();
}

void TLogArquivo::writerLoop(TThreadGenerica& thread)
{
    for (;;) {
        std::deque<Pendente> batch;
        {
            std::unique_lock lock(m_queueMutex);
            m_wake.wait(lock, [&] { return m_wakeUp || thread.terminateRequested(); });
            if (thread.terminateRequested()) break;
            m_wakeUp = false;
            batch.swap(m_queue);
        }
        // Flushing every line would make a burst wait on the disk; the
        // first, every tenth and the last line bound what a crash can lose.
        for (std::size_t i = 0; i < batch.size(); ++i) {
            const bool flush = i + 1 == batch.size() || (i % 10 == 0 && !thread.terminateRequested());
            m_file->writeLine(batch[i].arquivo, batch[i].linha, flush);
        }
    }
    std::deque<Pendente> rest;
    {
        std::lock_guard lock(m_queueMutex);
        rest.swap(m_queue);
    }
    for (std::size_t i = 0; i < rest.size(); ++i)
        m_file->writeLine(rest[i].arquivo, rest[i].linha, i + 1 == rest.size());
    m_file->close();
}

}  // namespace zeda
