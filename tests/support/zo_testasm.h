// Test helper: an assembler for the disassembler's listing format, which builds a
// script class as the compiler would and registers it with the runtime, and the
// listing of a class read back into a string.
//
//   class Name
//   dim Name::var,int|float|void[,value]    (the "Name::" may be left out)
//   label name
//     instruction op,op,...                 member access: op.<offset>.<type word>
//                                           text: string::"...", jumps: const::label
//   conststring name,"text"   labeldata name   dataint|datafloat|datalong|datavoid v,...
//   labeldatabyte name   databyte v,...   datastring "text"
// A "//" outside quotes starts a comment. Lines are numbered from 1 and give every
// instruction its line and source line and every label its line.
#pragma once

#include <string>

struct zo_tvub;

namespace zotest
{

// The new class, appended to the loaded classes, resolved and in a link group of its
// own; null with the reason in *error when the listing cannot be read (nothing is
// then registered). With source, the listing's lines become the class's source text.
zo_tvub *assemble(const std::string &listing, std::string *error = nullptr,
                  bool withsource = false);

// The class's listing as zo_vub_disassembletofile writes it (through a memory file).
std::string disassemble(zo_tvub *script);

} // namespace zotest
