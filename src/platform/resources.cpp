// The string table of the program's resources.
#include "platform/platform.h"

namespace nuvra::platform {

std::u16string loadString(int id) {
  switch (id) {
    case 103: return u"Nuvra";
    case 40003: return u"        ";
    case 40006: return u"Menu";
    case 40015: return u"Cancel";
    case 40022: return u"Save";
    case 40023: return u"Begin";
    case 40034: return u"Resume";
    case 40037: return u"Menu";
    case 40045: return u"Game";
    case 40049: return u"Options";
    case 40053: return u"File";
    case 40007: return u"Double";
    case 40008: return u"Pass";
    case 40009: return u"Switch";
    case 40010: return u"Undo";
    case 40011: return u"        ";
    case 40043: return u"Stop";
    default: return u"";
  }
}

}  // namespace nuvra::platform
