/*
 * Turns the registers of one request into a kind and then into text. Classification looks only at
 * the registers as sent. The text takes a put's bytes from the sent side and the result of a get
 * or presence check from the answered side, since that is where each carries its data. The longer
 * trace form appends register values from both sides to the short one.
 */
#include "sim/wire/request.h"

#include <cstdio>

namespace wire {

Kind classify(const Registers& sent)
{
    if (sent.ah() != MULTIPLEX) {
        return Kind::foreign;
    }
    const unsigned f = sent.al();
    const unsigned item = sent.dl();
    switch (f) {
    case 0:
        return Kind::presence;
    case 1:
        return item >= 2 && item <= 10 ? Kind::put : Kind::unknown;
    case 2:
        return item == 1 ? Kind::get : Kind::unknown;
    case 3:
    case 6:
    case 7:
    case 8:
        return item == 0 ? Kind::put : item == 1 ? Kind::get : Kind::unknown;
    case 4:
        // Functions 4 and 5 accept any item number: DL = 200 is a put here but unknown under
        // function 3.
        return Kind::put;
    case 5:
        return Kind::get;
    case 9:
        if (item == 1) {
            return Kind::get;
        }
        return item == 0 || (item >= 11 && item <= 14) ? Kind::put : Kind::unknown;
    default:
        return Kind::unknown;
    }
}

std::string describe(const Request& r)
{
    const Registers& s = r.sent;
    const Registers& a = r.answered;
    char line[96];
    switch (classify(s)) {
    case Kind::presence:
        std::snprintf(line, sizeof line, "presence -> al=%02X", a.al());
        break;
    case Kind::put:
        std::snprintf(line, sizeof line, "put(%u,%u) cx=%u bl=%02X bh=%02X", s.al(), s.dl(), s.cx, s.bl(),
                      s.bh());
        break;
    case Kind::get:
        std::snprintf(line, sizeof line, "get(%u,%u) cx=%u -> bl=%02X bh=%02X", s.al(), s.dl(), s.cx, a.bl(),
                      a.bh());
        break;
    case Kind::unknown:
        std::snprintf(line, sizeof line, "request(al=%02X,dl=%02X) cx=%u", s.al(), s.dl(), s.cx);
        break;
    case Kind::foreign:
        std::snprintf(line, sizeof line, "int2f ax=%04X", s.ax);
        break;
    }
    return line;
}

std::string trace_line(const Request& r)
{
    const Registers& s = r.sent;
    const Registers& a = r.answered;
    // The text takes 70 characters and a closing zero; SI, DI and BP are left out.
    char regs[128];
    std::snprintf(regs, sizeof regs, "  [AX=%04X BX=%04X CX=%04X DX=%04X -> AX=%04X BX=%04X CX=%04X DX=%04X]", s.ax,
                  s.bx, s.cx, s.dx, a.ax, a.bx, a.cx, a.dx);
    return describe(r) + regs;
}

}  // namespace wire
