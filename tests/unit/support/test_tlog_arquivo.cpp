/*
 * Covers the file log: how a file name follows from base name, rotation and date, and what ends up
 * on disk. The file tests create the log in an inner scope with a clock they control, register
 * lines, and read the file after the scope has closed, because destroying the log is what makes
 * sure that queued lines are written.
 */
#include "support/TLog.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace zeda {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

TEST(NomeArquivoRotacao, NamesByRotation)
{
    struct Case {
        const char* base;
        int rotacao;
        year_month_day data;
        const char* nome;
    };
    // Weekly names carry the Monday as yymmdd and the Sunday as mmdd. 5 March 2024 is a Tuesday,
    // so its week runs from 4 to 10 March: 240304-0310. A rotation value outside the known ones,
    // such as 9, keeps the plain name.
    const Case cases[] = {
        {"ZEDAlog.log", RotacaoDiaria, 2024y / March / 5, "ZEDAlog-240305.log"},
        {"ZEDAlog.log", RotacaoSemanal, 2024y / March / 5, "ZEDAlog-240304-0310.log"},
        {"ZEDAlog.log", RotacaoMensal, 2024y / March / 5, "ZEDAlog-2403.log"},
        {"ZEDAlog.log", RotacaoNenhuma, 2024y / March / 5, "ZEDAlog.log"},
        {"ZEDAlog.log", 9, 2024y / March / 5, "ZEDAlog.log"},
        {"ZEDAlog.log", RotacaoDiaria, 2009y / January / 2, "ZEDAlog-090102.log"},
        // Sunday ends a week, Monday starts the next.
        {"x.log", RotacaoSemanal, 2024y / March / 10, "x-240304-0310.log"},
        {"x.log", RotacaoSemanal, 2024y / March / 11, "x-240311-0317.log"},
        // A week across months and across the year: 1 January 2021 (a Friday)
        // is in the week that began on Monday 28 December 2020.
        {"x.log", RotacaoSemanal, 2024y / April / 30, "x-240429-0505.log"},
        {"x.log", RotacaoSemanal, 2021y / January / 1, "x-201228-0103.log"},
        {"x.log", RotacaoSemanal, 2025y / January / 1, "x-241230-0105.log"},
        {"x.log", RotacaoSemanal, 2024y / December / 31, "x-241230-0105.log"},
        {"x.log", RotacaoSemanal, 2024y / February / 29, "x-240226-0303.log"},
        // The extension belongs to the file name, not to a folder.
        {"/var/a.d/imagem", RotacaoDiaria, 2024y / March / 5, "/var/a.d/imagem-240305"},
        {"/var/a.d/imagem-vtr.log", RotacaoMensal, 2024y / March / 5, "/var/a.d/imagem-vtr-2403.log"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NomeArquivoRotacao(c.base, c.rotacao, c.data), c.nome) << c.nome;
}

// Binary mode keeps the \r\n endings as they are on disk. A file that cannot be opened reads as an
// empty string, just like an empty one.
std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A log writing into a fresh temporary folder, with a clock the test moves.
class FileLogTest : public ::testing::Test {
protected:
    FileLogTest()
    {
        // The process id and the test name keep the folders of parallel runs apart, and what an
        // earlier run left under the same name is removed before use.
        m_folder = fs::temp_directory_path() / ("zeda-log-" + std::to_string(::getpid()) + "-" +
                                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
    }
    ~FileLogTest() override { fs::remove_all(m_folder); }

    // The clock captures the fixture, so the returned log must be destroyed before it. Logging is
    // switched on last, once name, rotation and clock are in place.
    std::unique_ptr<TLogArquivo> makeLog(int rotacao)
    {
        auto log = std::make_unique<TLogArquivo>();
        log->setNomeArquivo((m_folder / "ZEDAlog.log").string());
        log->setRotacao(rotacao);
        log->setRelogio([this] {
            // Lines may be registered from several threads, and m_now is a struct of several
            // fields. Without the lock a reader could see half of a new time.
            std::lock_guard lock(m_clockMutex);
            return m_now;
        });
        log->setAtivo(true);
        return log;
    }

    void setNow(DataHora now)
    {
        std::lock_guard lock(m_clockMutex);
        m_now = now;
    }

    fs::path m_folder;
    std::mutex m_clockMutex;
    DataHora m_now{2024, 3, 5, 12, 0, 0, 0};
};

TEST_F(FileLogTest, DestructionWritesEveryQueuedLine)
{
    std::string expected;
    {
        auto log = makeLog(RotacaoNenhuma);
        for (int i = 0; i < 500; ++i) {
            log->Registrar("linha " + std::to_string(i));
            expected += "linha " + std::to_string(i) + "\r\n";
        }
    }
    EXPECT_EQ(readFile(m_folder / "ZEDAlog.log"), expected);
}

TEST_F(FileLogTest, AppendsToAnExistingFile)
{
    // The temporary stream is closed at the end of this statement, so its text is on disk before
    // the log opens the file.
    std::ofstream(m_folder / "ZEDAlog-240305.log", std::ios::binary) << "antes\r\n";
    {
        auto log = makeLog(RotacaoDiaria);
        log->setComDataHora(true);
        log->Registrar("um");
        log->Registrar("dois\nlinhas");
    }
    EXPECT_EQ(readFile(m_folder / "ZEDAlog-240305.log"),
              "antes\r\n2024-03-05 12:00:00 um\r\n2024-03-05 12:00:00 dois<br>linhas\r\n");
}

TEST_F(FileLogTest, DailyFileChangesAtMidnight)
{
    {
        auto log = makeLog(RotacaoDiaria);
        setNow({2024, 3, 5, 23, 59, 59, 999});
        log->Registrar("a1");
        log->Registrar("a2");
        // The first two lines may still be queued when the clock moves, yet they must land in the
        // old day's file. The time of the Registrar call therefore picks the file, not the time of
        // the write.
        setNow({2024, 3, 6, 0, 0, 0, 0});
        log->Registrar("b1");
        log->Registrar("b2");
    }
    EXPECT_EQ(readFile(m_folder / "ZEDAlog-240305.log"), "a1\r\na2\r\n");
    EXPECT_EQ(readFile(m_folder / "ZEDAlog-240306.log"), "b1\r\nb2\r\n");
}

TEST_F(FileLogTest, LockedFileLosesLinesWithoutError)
{
    const fs::path path = m_folder / "ZEDAlog.log";
    std::ofstream(path, std::ios::binary) << "dono\r\n";
    // A flock lock belongs to the open file description, so holding it here shuts out another open
    // of the same path even within this process.
    const int other = ::open(path.c_str(), O_WRONLY);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX), 0);
    {
        auto log = makeLog(RotacaoNenhuma);
        // The lock is let go after the log has been destroyed, so the file is taken for the log's
        // whole life and the line is dropped without an exception.
        EXPECT_NO_THROW(log->Registrar("perdida"));
    }
    ::close(other);
    EXPECT_EQ(readFile(path), "dono\r\n");
}

TEST_F(FileLogTest, ConcurrentCallersKeepTheirOrder)
{
    constexpr int kThreads = 4;
    constexpr int kLines = 300;
    {
        auto log = makeLog(RotacaoSemanal);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            // t is copied because the loop changes it. The log can be taken by reference because
            // the threads are joined before it is destroyed.
            threads.emplace_back([&log, t] {
                for (int i = 0; i < kLines; ++i)
                    log->Registrar(std::to_string(t) + ":" + std::to_string(i));
            });
        }
        for (auto& thread : threads)
            thread.join();
    }
    std::istringstream in(readFile(m_folder / "ZEDAlog-240304-0310.log"));
    // Holds the number expected next from each caller. Lines of different callers may interleave
    // in whatever way, but those of one caller must come as 0, 1, 2 and so on. The total then
    // shows that none was lost at the end.
    std::vector<int> next(kThreads, 0);
    std::string line;
    int total = 0;
    while (std::getline(in, line)) {
        ASSERT_FALSE(line.empty());
        // getline cuts at \n and leaves the \r of the line ending in place.
        ASSERT_EQ(line.back(), '\r');
        const int t = std::stoi(line.substr(0, line.find(':')));
        ASSERT_EQ(line, std::to_string(t) + ":" + std::to_string(next[static_cast<std::size_t>(t)]++) + "\r");
        ++total;
    }
    EXPECT_EQ(total, kThreads * kLines);
}

}  // namespace
}  // namespace zeda
