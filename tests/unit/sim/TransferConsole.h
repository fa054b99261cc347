#pragma once

// A console's side of the file-transfer channel, driven by hand: sends
// format-5 commands (code 25 sub-operations among them), opens the answer and
// the type-10 notifications that come back, and acknowledges each
// notification as the console does (unless told not to).

#include <optional>
#include <string>
#include <vector>

#include "sim/device/FileChannel.h"
#include "tests/unit/sim/CommandBuilder.h"
#include "tests/unit/sim/SimTestSupport.h"

namespace zeda::sim::testing {

// One transfer notification: its kind and the fields after it.
struct Vxs {
    std::uint16_t kind = 0;
    Bytes fields;

    std::uint16_t u16(std::size_t at) const { return LerU16LE(fields.data() + at); }
    std::uint32_t u32(std::size_t at) const { return LerU32LE(fields.data() + at); }
    std::string text(std::size_t at) const
    {
        std::string s;
        for (std::size_t i = at; i < fields.size() && fields[i] != 0; ++i)
            s += static_cast<char>(fields[i]);
        return s;
    }
};

struct Exchange {
    std::optional<std::uint16_t> status;  // of the format-5 answer
    std::vector<Vxs> notes;
};

// The file name form of the transfer commands: the name, 0, 0.
inline Field name(const std::string& s)
{
    Bytes b(s.begin(), s.end());
    b.push_back(0);
    b.push_back(0);
    return raw(std::move(b));
}

class TransferConsole {
public:
    TransferConsole(SimDevice& device, ManualClock& clock, Endpoint self = {ip("10.1.0.50"), 5546})
        : m_device(device), m_clock(clock), m_self(self)
    {
    }

    Exchange run(TComandoVTR1 c)
    {
        c.Pacote = ++m_packet;
        c.Sequencia = ++m_command;
        return take(m_device.receive(wire(c, key), m_self));
    }
    Exchange sub(std::uint16_t op, std::initializer_list<Field> fields = {})
    {
        TComandoVTR1 c(CODIGO_TRANSFERENCIA, 5);
        c.AdicionarWord(op);
        for (const Field& f : fields) {
            if (f.kind == TipoParametro::Word) {
                c.AdicionarWord(static_cast<std::uint16_t>(f.number));
            } else if (f.kind == TipoParametro::DWord) {
                c.AdicionarDWord(static_cast<std::uint32_t>(f.number));
            } else {
                c.AdicionarBytes(f.bytes);
            }
        }
        return run(std::move(c));
    }
    // Time passes; what the device sends by itself meanwhile.
    Exchange after(std::int64_t ms)
    {
        m_clock.advance(ms);
        return take(m_device.poll());
    }

    Chave key = CHAVE_PADRAO;
    bool acknowledge = true;
    std::vector<std::uint64_t> sequences;  // of every notification seen

private:
    Exchange take(const std::vector<Datagram>& out)
    {
        Exchange e;
        for (const Datagram& d : out) {
            EXPECT_EQ(d.to, m_self);
            auto r = open(d.data, key);
            if (!r->Valida()) {
                ADD_FAILURE() << "a datagram that does not open under the console's key";
                continue;
            }
            if (r->Subtipo == SUB_RESP_SEQUENCIA) {
                e.status = r->Status;
                continue;
            }
            EXPECT_EQ(r->Subtipo, SUB_NOTIFICACAO);
            EXPECT_EQ(r->Codigo, NOTIFICACAO_TRANSFERENCIA);
            sequences.push_back(r->Sequencia);
            Vxs v;
            v.kind = r->LerU16();
            v.fields = r->LerResto();
            e.notes.push_back(std::move(v));
            if (acknowledge) {
                TComandoVTR1 a(r->Codigo, 6);
                a.Pacote = ++m_packet;
                a.Referencia = r->Pacote;
                a.Sequencia = r->Sequencia;
                m_device.receive(wire(a, key), m_self);
            }
        }
        return e;
    }

    SimDevice& m_device;
    ManualClock& m_clock;
    Endpoint m_self;
    std::uint64_t m_packet = 1000;
    std::uint64_t m_command = 1000;
};

}  // namespace zeda::sim::testing
