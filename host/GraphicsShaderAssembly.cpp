/*
 * Translates pixel-shader assembly into the GLSL statements of a shader body.
 * GfxTranslatePixelShader cuts the text into lines and passes each to ParseLine, which appends
 * statements to the body in one shared ShaderParser or leaves a message there. The version line
 * must come first, because it decides which registers and instructions later lines may use. The
 * statements use names that the surrounding program has to supply: the uTex samplers, the vTex
 * coordinates, v0, v1 and psOut. The first bad line ends the translation, and the caller's body is
 * then left untouched.
 */
#include "host/GraphicsPrograms.h"

#include <charconv>
#include <string>
#include <system_error>
#include <vector>

namespace host {

// Pixel-shader assembly (shader models 1.1 and 2.0, the instructions the game uses) to GLSL.

namespace {

struct ShaderParser {
  std::string body;
  std::string message;
  // Stays 0 until the version line has been read, which is how ParseLine knows what to expect.
  int version = 0;  // 11 or 20
  // One flag for each of t0 to t3, set by dcl. texld refuses a coordinate that has not been
  // declared.
  bool declared[4] = {};

  // Returns false so that a caller can record the message and give up in one statement.
  bool Fail(const std::string& why, const std::string& line) {
    message = why + ": " + line;
    return false;
  }
};

std::string Trim(const std::string& s) {
  size_t b = 0;
  size_t e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return s.substr(b, e - b);
}

// Turns colour letters into position letters, so "rgb" becomes "xyz". An empty result means an
// unknown letter or no letters; the number of letters is left to the caller to check.
std::string ComponentLetters(const std::string& mask) {
  std::string out;
  for (char c : mask) {
    switch (c) {
      case 'x': case 'r': out += 'x'; break;
      case 'y': case 'g': out += 'y'; break;
      case 'z': case 'b': out += 'z'; break;
      case 'w': case 'a': out += 'w'; break;
      default: return "";
    }
  }
  return out;
}

// A register name: a letter family and a number, e.g. r0, c1, v0, t3, s0, oC0.
bool ParseRegister(const std::string& text, ShaderParser& p, bool destination, std::string* glsl) {
  if (text.empty()) return false;
  // The output register doesn't fit the pattern of one letter and a number, so it is handled
  // first. It can be written but not read, and only in model 2.
  if (text == "oC0") {
    if (!destination || p.version != 20) return false;
    *glsl = "psOut";
    return true;
  }
  const char family = text[0];
  if (text.size() < 2) return false;
  int number = 0;
  for (size_t i = 1; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    number = number * 10 + (text[i] - '0');
    // Checked after each digit, so a long run of digits is refused before the number can overflow.
    if (number > 31) return false;
  }
  // The limits match the variables declared in GfxTranslatePixelShader: r0 to r11, c0 to c31 and
  // t0 to t3. Constants and the v inputs are read-only, and a t register can be written only in
  // model 1.
  switch (family) {
    case 'r': if (number > 11) return false; break;
    case 'c': if (destination || number > 31) return false; break;
    case 'v': if (destination || number > 1) return false; break;
    case 't': if (number > 3) return false; if (destination && p.version == 20) return false; break;
    default: return false;
  }
  *glsl = std::string(1, family) + std::to_string(number);
  return true;
}

// Translates a source operand with its optional minus sign and swizzle: "-c0.a" becomes
// "(-c0.wwww)". The parentheses keep a minus after a subtraction from reading as a decrement.
bool ParseSource(const std::string& raw, ShaderParser& p, std::string* glsl) {
  std::string text = Trim(raw);
  bool negate = false;
  if (!text.empty() && text[0] == '-') {
    negate = true;
    text = Trim(text.substr(1));
  }
  std::string swizzle;
  const size_t dot = text.find('.');
  if (dot != std::string::npos) {
    swizzle = ComponentLetters(text.substr(dot + 1));
    if (swizzle.empty() || (swizzle.size() != 1 && swizzle.size() != 4)) return false;
    text = text.substr(0, dot);
  }
  std::string reg;
  if (!ParseRegister(text, p, false, &reg)) return false;
  // A single letter is repeated four times, because in GLSL it would give a float where the
  // expressions need a vec4.
  if (swizzle.size() == 1) swizzle = std::string(4, swizzle[0]);
  std::string out = swizzle.empty() ? reg : reg + "." + swizzle;
  *glsl = negate ? "(-" + out + ")" : out;
  return true;
}

// Empty operands are kept, so that "r0,,c1" counts as three and fails the operand checks. Blank
// text gives an empty list.
std::vector<std::string> SplitOperands(const std::string& s) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : s) {
    if (c == ',') {
      out.push_back(Trim(cur));
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!Trim(cur).empty() || !out.empty()) out.push_back(Trim(cur));
  return out;
}

// Numbers are read and written the C way ("0.5") whatever the user's locale says.
bool ParseNumber(const std::string& s, float* value) {
  const std::string t = Trim(s);
  const char* first = t.data();
  const char* const last = first + t.size();
  // from_chars does not accept a leading plus, so it is skipped here. "+-1" would then slip
  // through as -1 and is refused.
  if (first != last && *first == '+') {
    ++first;
    if (first != last && *first == '-') return false;
  }
  if (first == last) return false;
  const std::from_chars_result read = std::from_chars(first, last, *value);
  // The whole text must have been used, so "0.5x" is not taken as 0.5.
  return read.ec == std::errc() && read.ptr == last;
}

// The shortest text that reads back as the same value.
std::string NumberText(float value) {
  // 32 characters are ample for the shortest form of a float. 1.0 comes out as "1", which a vec4
  // constructor accepts.
  char text[32];
  const std::to_chars_result written = std::to_chars(text, text + sizeof(text), value);
  return std::string(text, written.ptr);
}

bool ParseLine(const std::string& rawLine, ShaderParser& p) {
  std::string line = rawLine;
  // The second marker is searched for in what the first has left, so the comment that starts
  // earlier wins.
  for (const char* marker : {"//", ";"}) {
    const size_t at = line.find(marker);
    if (at != std::string::npos) line = line.substr(0, at);
  }
  line = Trim(line);
  if (line.empty()) return true;
  const size_t space = line.find_first_of(" \t");
  std::string op = space == std::string::npos ? line : line.substr(0, space);
  const std::string rest = space == std::string::npos ? "" : Trim(line.substr(space));

  if (p.version == 0) {
    if (op == "ps_1_1" || op == "ps.1.1") p.version = 11;
    else if (op == "ps_2_0" || op == "ps.2.0") p.version = 20;
    else return p.Fail("expected a version", line);
    return rest.empty() ? true : p.Fail("unexpected text", line);
  }
  std::vector<std::string> args = SplitOperands(rest);

  if (op == "def") {
    float v[4];
    // The letter is checked here because ParseRegister, asked for a source, would also accept r0.
    if (args.size() != 5 || args[0].size() < 2 || args[0][0] != 'c') return p.Fail("bad def", line);
    std::string reg;
    // Asked for as a source, since constants are refused as destinations. def is the one
    // instruction that writes them.
    if (!ParseRegister(args[0], p, false, &reg)) return p.Fail("bad constant", line);
    for (int i = 0; i < 4; ++i) {
      if (!ParseNumber(args[i + 1], &v[i])) return p.Fail("bad number", line);
    }
    p.body += "  " + reg + " = vec4(" + NumberText(v[0]) + ", " + NumberText(v[1]) + ", " + NumberText(v[2]) + ", " +
              NumberText(v[3]) + ");\n";
    return true;
  }
  if (op == "dcl" || op == "dcl_2d") {
    if (p.version != 20 || args.size() != 1) return p.Fail("bad declaration", line);
    const std::string& r = args[0];
    if (op == "dcl" && r.size() == 2 && r[0] == 't' && r[1] >= '0' && r[1] <= '3') {
      p.declared[r[1] - '0'] = true;
      // A coordinate has two components and is filled up to four: dcl t0 gives t0 = vec4(vTex0,
      // 0.0, 1.0).
      p.body += std::string("  ") + r + " = vec4(vTex" + r[1] + ", 0.0, 1.0);\n";
      return true;
    }
    // A sampler declaration needs no statement, because texld names the sampler directly.
    if (op == "dcl_2d" && r.size() == 2 && r[0] == 's' && r[1] >= '0' && r[1] <= '3') return true;
    return p.Fail("bad declaration", line);
  }
  if (op == "tex") {
    if (p.version != 11 || args.size() != 1 || args[0].size() != 2 || args[0][0] != 't' || args[0][1] < '0' ||
        args[0][1] > '3') {
      return p.Fail("bad tex", line);
    }
    const char n = args[0][1];
    // In model 1 the t register receives the texel itself, and later arithmetic reads it as a
    // colour.
    p.body += std::string("  t") + n + " = texture(uTex" + n + ", vTex" + n + ");\n";
    return true;
  }
  if (op == "texld") {
    std::string dst;
    // The declared flag is looked up last, after the digit is known to be 0 to 3, so the index
    // stays inside the array. The check on r keeps texld from writing straight to the output.
    if (p.version != 20 || args.size() != 3 || !ParseRegister(args[0], p, true, &dst) || dst[0] != 'r' ||
        args[1].size() != 2 || args[1][0] != 't' || args[2].size() != 2 || args[2][0] != 's' || args[2][1] < '0' ||
        args[2][1] > '3' || args[1][1] < '0' || args[1][1] > '3' || !p.declared[args[1][1] - '0']) {
      return p.Fail("bad texld", line);
    }
    p.body += "  " + dst + " = texture(uTex" + args[2][1] + ", t" + args[1][1] + ".xy);\n";
    return true;
  }

  // Arithmetic: name[_x2|_x4|_d2|_sat...] dest[.mask], sources.
  std::string scale = "1.0";
  bool saturate = false;
  size_t underscore;
  // Suffixes are taken off from the right: "mul_x2_sat" gives up "sat", then "x2", and leaves
  // "mul". dcl_2d was dealt with above, so its suffix doesn't end up here.
  while ((underscore = op.rfind('_')) != std::string::npos && underscore > 0) {
    const std::string modifier = op.substr(underscore + 1);
    if (modifier == "x2") scale = "2.0";
    else if (modifier == "x4") scale = "4.0";
    else if (modifier == "d2") scale = "0.5";
    else if (modifier == "sat") saturate = true;
    else return p.Fail("unknown modifier", line);
    op = op.substr(0, underscore);
  }
  int sources;
  if (op == "mov") sources = 1;
  else if (op == "add" || op == "mul" || op == "dp3" || op == "sub") sources = 2;
  else return p.Fail("unknown instruction", line);
  if (static_cast<int>(args.size()) != sources + 1) return p.Fail("wrong operand count", line);

  std::string dstText = args[0];
  std::string mask;
  const size_t dot = dstText.find('.');
  if (dot != std::string::npos) {
    mask = ComponentLetters(dstText.substr(dot + 1));
    if (mask.empty()) return p.Fail("bad write mask", line);
    for (size_t i = 1; i < mask.size(); ++i) {
      if (mask[i] <= mask[i - 1]) return p.Fail("bad write mask", line);
    }
    dstText = dstText.substr(0, dot);
  }
  std::string dst;
  if (!ParseRegister(dstText, p, true, &dst)) return p.Fail("bad destination", line);
  std::string src[2];
  for (int i = 0; i < sources; ++i) {
    if (!ParseSource(args[i + 1], p, &src[i])) return p.Fail("bad source", line);
  }
  std::string expr;
  if (op == "mov") expr = src[0];
  else if (op == "add") expr = src[0] + " + " + src[1];
  else if (op == "sub") expr = src[0] + " - " + src[1];
  else if (op == "mul") expr = src[0] + " * " + src[1];
  else expr = "vec4(dot(" + src[0] + ".xyz, " + src[1] + ".xyz))";
  // The parentheses make the scale cover the whole expression, and clamping follows scaling.
  // "add_x2_sat r0, r1, c0" gives clamp((r1 + c0) * 2.0, 0.0, 1.0).
  expr = "(" + expr + ") * " + scale;
  if (saturate) expr = "clamp(" + expr + ", 0.0, 1.0)";
  if (mask.empty()) {
    p.body += "  " + dst + " = " + expr + ";\n";
  } else {
    // The same mask goes on both sides so that the sizes agree: "mov r0.rgb, c1" gives r0.xyz =
    // ((c1) * 1.0).xyz.
    p.body += "  " + dst + "." + mask + " = (" + expr + ")." + mask + ";\n";
  }
  return true;
}

}  // namespace

bool GfxTranslatePixelShader(const char* text, uint32_t length, std::string* body, std::string* message) {
  ShaderParser p;
  // GLSL leaves local variables undefined until they are assigned, so each register starts at zero
  // in case a shader reads it first.
  p.body = "  vec4 r0 = vec4(0.0), r1 = vec4(0.0), r2 = vec4(0.0), r3 = vec4(0.0), r4 = vec4(0.0), r5 = vec4(0.0);\n"
           "  vec4 r6 = vec4(0.0), r7 = vec4(0.0), r8 = vec4(0.0), r9 = vec4(0.0), r10 = vec4(0.0), r11 = vec4(0.0);\n"
           "  vec4 t0 = vec4(0.0), t1 = vec4(0.0), t2 = vec4(0.0), t3 = vec4(0.0);\n";
  for (int i = 0; i < 32; ++i) p.body += "  vec4 c" + std::to_string(i) + " = vec4(0.0);\n";
  if (text == nullptr) {
    *message = "no text";
    return false;
  }
  std::string line;
  // Runs one step past the end and supplies a newline there, so a last line without one is still
  // parsed. A carriage return ends a line too; the empty line that a CR LF pair produces is
  // ignored.
  for (uint32_t i = 0; i <= length; ++i) {
    const char c = i < length ? text[i] : '\n';
    if (c == '\0' && i < length) {
      *message = "unexpected end of text";
      return false;
    }
    if (c == '\n' || c == '\r') {
      if (!ParseLine(line, p)) {
        *message = p.message;
        return false;
      }
      line.clear();
    } else {
      line += c;
    }
  }
  if (p.version == 0) {
    *message = "no version";
    return false;
  }
  // Shader model 1 leaves its colour in r0; model 2 writes oC0.
  if (p.version == 11) p.body += "  psOut = r0;\n";
  *body = p.body;
  return true;
}

}  // namespace host
