// The resident shell client: host-callable functions and their table.
#pragma once

#include <span>

#include "host/extend.h"

void IS_SHELL();
void NEWPROGRAM();
void SETPROGRAM();
void SETDATA();
void SETCONT();
void SETKEYB();
void SETALT();
void SETDISPLAY();
void SETCLOCK();
void SETSAVER();

// The module's public names, for the host's symbol table.
std::span<const HostSymbol> shell_symbols();
