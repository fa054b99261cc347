#include "tests/e2e/TestBed.h"

#include "tests/e2e/Fleet.h"

#include <arpa/inet.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace zeda::e2e {

DeviceNamespace::DeviceNamespace(const std::string& consoleCidr, const std::vector<std::string>& deviceCidrs)
{
    m_holder = std::make_unique<Process>(std::vector<std::string>{"/usr/bin/unshare", "--net", "sleep", "infinity"});
    m_pid = std::to_string(m_holder->Pid());
    // The holder owns the new namespace once it has become "sleep".
    for (int i = 0; i < 500; ++i) {
        std::ifstream comm("/proc/" + m_pid + "/comm");
        std::string name;
        comm >> name;
        if (name == "sleep") break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    Shell("ip link add zc0 type veth peer name zd0 netns " + m_pid);
    Shell("ip addr add " + consoleCidr + " brd + dev zc0 && ip link set zc0 up");
    // Every test runs as PID 1 of its own namespace, so the file name must
    // not come from the process id.
    std::string batch = UniqueTempFile("zeda-bed");
    {
        std::ofstream out(batch);
        out << "link set lo up\n";
        for (const auto& cidr : deviceCidrs) out << "addr add " << cidr << " brd + dev zd0\n";
        out << "link set zd0 up\n";
    }
    Shell("nsenter -t " + m_pid + " -n ip -batch " + batch);
    unlink(batch.c_str());
}

DeviceNamespace::~DeviceNamespace()
{
    // Killing the holder frees the namespace and, with it, the veth pair.
    m_holder.reset();
}

std::vector<std::string> DeviceNamespace::Inside(const std::vector<std::string>& argv) const
{
    std::vector<std::string> full = {"/usr/bin/nsenter", "-t", m_pid, "-n", "--"};
    full.insert(full.end(), argv.begin(), argv.end());
    return full;
}

std::vector<std::string> AddressRange(const std::string& first, int count)
{
    in_addr a{};
    if (inet_pton(AF_INET, first.c_str(), &a) != 1) throw std::invalid_argument("bad address " + first);
    std::uint32_t host = ntohl(a.s_addr);
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) {
        in_addr b{};
        b.s_addr = htonl(host + static_cast<std::uint32_t>(i));
        char text[INET_ADDRSTRLEN];
        inet_ntop(AF_INET, &b, text, sizeof text);
        out.emplace_back(text);
    }
    return out;
}

std::string UniqueTempFile(const std::string& prefix)
{
    std::string path = "/tmp/" + prefix + "-XXXXXX";
    int fd = mkstemp(path.data());
    if (fd < 0) throw std::runtime_error("cannot create a temporary file in /tmp");
    close(fd);
    return path;
}

// zeda-cli writes the system's own (Portuguese) texts when the locale asks
// for Portuguese; the tests check those texts, so every run they start asks
// for them unless it sets its own locale.
[[maybe_unused]] const bool kCliInPortuguese = [] {
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    setenv("LANG", "pt_BR.UTF-8", 1);
    return true;
}();

namespace {

// zeda-cli keeps files beside its executable (saved device configurations,
// settings, logs). Each test process runs it from a folder of its own, a hard
// link where the file system allows and a copy elsewhere, so tests that run
// side by side never read each other's files. The folder goes with the
// process.
class PrivateCli {
public:
    PrivateCli() : m_original(ZEDA_CLI_PATH), m_folder(m_original.parent_path().string())
    {
        m_path = m_folder.Path(m_original.filename().string());
        std::error_code ec;
        std::filesystem::create_hard_link(m_original, m_path, ec);
        if (ec) std::filesystem::copy_file(m_original, m_path, ec);
        if (ec) throw std::runtime_error("cannot place zeda-cli in " + m_folder.Path("") + ": " + ec.message());
    }

    const std::string& Path() const { return m_path; }

private:
    std::filesystem::path m_original;
    ScratchFolder m_folder;
    std::string m_path;
};

}  // namespace

std::string CliPath()
{
    static const PrivateCli cli;
    return cli.Path();
}
std::string DevsimPath() { return ZEDA_DEVSIM_PATH; }

CommandResult Cli(std::vector<std::string> args, std::chrono::milliseconds timeout)
{
    args.insert(args.begin(), CliPath());
    return RunCommand(args, timeout);
}

}  // namespace zeda::e2e
