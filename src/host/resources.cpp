// The string table of the program's resources.
#include "host/host.h"

namespace host {

std::u16string loadString(int id) {
  switch (id) {
    case 40007: return u"Double";
    case 40008: return u"Pass";
    case 40009: return u"Switch";
    case 40010: return u"Undo";
    case 40011: return u"        ";
    case 40043: return u"Stop";
    default: return u"";
  }
}

}  // namespace host
