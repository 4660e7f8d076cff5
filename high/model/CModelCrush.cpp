// Model instances: breaking a part apart into pieces that fly, spin, blink and vanish.
#include "high/model/CModel.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "high/work/CMtRandom.h"
#include "high/work/CView.h"
#include "high/work/CWorkRate.h"
#include "high/model/MdlFile.h"
#include "low/GraphArena.h"
#include "low/GraphEnv.h"
#include "low/GraphPacket.h"
#include "low/GraphRegs.h"
#include "low/KernelAssert.h"
#include "low/LittleEndian.h"

// Breaks a part into loose triangles, moves them and projects them into prepared GS packets.
// CalcCrushWorkSize tells the caller how much memory to provide, SetupCrush lays the pieces and
// packets out in it, and a StartCrush method then stores the parameters and options. UpdateCrush
// drives the states kept in crushFlags: the first call takes the starting matrices and colours
// through InitPieces, and MovePieces advances the pieces while the move option is set.
// DrawCrushPieces fills the vertices of one buffer from the piece matrices. A nonzero crushUsed
// marks a part as set up, until ClearCrush drops its pointers.
const SMdlCrushParam kMdlCrushDefaultParam = {
    0.0f, 45.0f,   // delay
    60.0f, 90.0f,  // life
    45.0f, 4.0f,   // blink start and period
    45.0f,         // not read
    0.1f,          // spin
    0.98f, 1.0f,   // damping
    -0.5f,         // gravity
    1.0f,          // speed
    16, 0, 0,      // group size, not read, joint
    MDL_CRUSH_MOVE,
};

namespace {

constexpr char SOURCE[] = "high/CModelCrush";
constexpr uint32_t STRIP_FLAG = 0x8000;
constexpr uint32_t VERTICES_PER_PIECE = 3;
constexpr uint32_t PIECE_VERTEX_BYTES = VERTICES_PER_PIECE * sizeof(SMdlCrushVertex);
constexpr float SCREEN_LIMIT = 65520.0f;  // 4095 in 12.4 fixed point
constexpr uint8_t GS_FOG = 0x0A;           // the per-vertex fog register
constexpr uint64_t GS_REGS_ST_RGBAQ_XYZ2 = 0x512;

// Bits 28 and 29 choose how many triangles become pieces: all, every second, every fourth or every
// eighth. The masks are one less than those powers of two, as ForEachTriangle needs them.
uint32_t SelectionMask(uint32_t flags) {
  static const uint32_t kMasks[4] = {0, 1, 3, 7};
  return kMasks[(flags >> 28) & 3];
}

// Calls visit(vertex index) for every selected triangle of a material, by its last vertex.
template <class Visit>
uint32_t ForEachTriangle(const SMdlMaterial& mat, uint32_t flags, Visit visit) {
  const uint8_t* strip = mat.Buffer(0).flags;
  if (strip == nullptr) return 0;
  const uint32_t mask = SelectionMask(flags);
  uint32_t counted = 0;
  uint32_t selected = 0;
  for (uint32_t i = 2; i < mat.vertexCount; ++i) {
    // A vertex with the strip flag does not complete a triangle, so it is neither visited nor
    // counted.
    if (ReadU16LE(strip + MDL_FLAG_BYTES * i) & STRIP_FLAG) continue;
    // The last triangle of each run is taken: with mask 3 those are numbers 3, 7 and 11 counting
    // from 0. A material with only three triangles therefore yields no piece.
    if ((counted++ & mask) == mask) {
      visit(i);
      ++selected;
    }
  }
  return selected;
}

// This sum must match the steps of the cursor in SetupCrush: one header, the pieces, then
// registers and vertices twice, once for each buffer. If one changes without the other, the layout
// runs past the work.
uint32_t MaterialBytes(uint32_t pieces) {
  return sizeof(SMdlCrushMaterial) + pieces * sizeof(SMdlCrushPiece) + 2 * (sizeof(SMdlCrushRegs) + pieces * PIECE_VERTEX_BYTES);
}

FVECTOR Position(const SMdlMaterial& mat, uint32_t vertex) {
  const uint8_t* p = mat.Buffer(0).positions + MDL_POSITION_BYTES * vertex;
  return FVECTOR{ReadF32LE(p), ReadF32LE(p + 4), ReadF32LE(p + 8), 1.0f};
}

// In the address and data format of the GIF, the value fills the low 64 bits and the register
// number sits in the high 64.
void WriteRegister(uint64_t* words, int index, uint64_t value, uint8_t reg) {
  words[index] = value;
  words[index + 1] = reg;
}

// The piece packet of one buffer: a tag carrying the register writes, then the tag that carries
// the vertices after it and leads on.
void BuildRegs(SMdlCrushRegs* regs, const SMdlPart& part, const SMdlMaterial& mat, uint32_t pieces) {
  uint64_t* w = regs->words;
  auto* bytes = reinterpret_cast<uint8_t*>(w);
  // Nine quadwords follow this tag: the GIF tag in words 2 and 3, seven register writes in words 4
  // to 17, and the vertex GIF tag in words 18 and 19.
  GraphWriteTag(bytes, GRAPH_DMA_CNT, 9, 0);
  w[2] = GsGifTagLow(7, false, 1);
  w[3] = GS_GIF_REG_AD;
  WriteRegister(w, 4, part.regs[0], GS_ZBUF_1);
  WriteRegister(w, 6, part.regs[1], GS_TEST_1);
  WriteRegister(w, 8, part.regs[2], GS_ALPHA_1);
  // The low three bits of PRIM hold the primitive type. They are replaced because each piece is a
  // separate triangle, whatever type the part itself uses.
  WriteRegister(w, 10, (part.regs[3] & ~uint64_t{7}) | GS_PRIM_TRIANGLE, GS_PRIM);
  WriteRegister(w, 12, mat.texRegs[0], GS_TEX0_1);
  WriteRegister(w, 14, mat.texRegs[2], GS_CLAMP_1);
  WriteRegister(w, MDL_CRUSH_FOG_WORD, static_cast<uint64_t>(part.fog / 16) << 56, GS_FOG);
  w[18] = GsGifTagLow(pieces * VERTICES_PER_PIECE, true, 3);
  // Read from the lowest digit up: ST, then RGBAQ, then XYZ2. SMdlCrushVertex has to keep that
  // order.
  w[19] = GS_REGS_ST_RGBAQ_XYZ2;
  // Each vertex takes three quadwords, one for each register, so 10 pieces make 30 vertices and 90
  // quadwords.
  GraphWriteTag(bytes + 8 * MDL_CRUSH_TAIL_WORD, GRAPH_DMA_NEXT, pieces * VERTICES_PER_PIECE * 3, 0);
}

}  // namespace

SMdlPart* CModel::CrushPart(int part) const {
  const uint32_t kind = GetKind();
  if ((kind != MDL_KIND_MOD && kind != MDL_KIND_EFM) || part < 0 || part >= mPartNum) return nullptr;
  return GetPart(part);
}

// Returns 0 for a kind of model that cannot break apart, and -1 for a bad part, one already set
// up, or a size beyond 32 bits signed. The selection flags must be the ones later given to
// SetupCrush, since they decide the number of pieces.
int32_t CModel::CalcCrushWorkSize(int part, uint32_t flags) const {
  const uint32_t kind = GetKind();
  if (kind != MDL_KIND_MOD && kind != MDL_KIND_EFM) return 0;
  const SMdlPart* p = CrushPart(part);
  if (p == nullptr || p->crushUsed != 0) return -1;
  uint64_t bytes = 0;
  for (int m = 0; m < p->materialCount; ++m) bytes += MaterialBytes(ForEachTriangle(p->materials[m], flags, [](uint32_t) {}));
  return bytes > INT32_MAX ? -1 : static_cast<int32_t>(bytes);
}

void CModel::SetupCrush(void* work, int part, uint32_t flags) {
  SMdlPart* p = CrushPart(part);
  if (p == nullptr || p->crushUsed != 0) return;
  // DMA reads the packets in 16-byte units, so the block has to begin on such a boundary.
  if (!KernelAssert(work != nullptr && reinterpret_cast<uintptr_t>(work) % 16 == 0, "work on 16 bytes", SOURCE, __LINE__)) return;
  auto* cursor = static_cast<uint8_t*>(work);
  for (int m = 0; m < p->materialCount; ++m) {
    SMdlMaterial& mat = p->materials[m];
    // Counted once ahead of filling, because the piece array and both vertex arrays lie back to
    // back and their places depend on the count.
    const uint32_t pieces = ForEachTriangle(mat, flags, [](uint32_t) {});
    auto* crush = new (cursor) SMdlCrushMaterial{};
    cursor += sizeof(SMdlCrushMaterial);
    crush->pieceCount = pieces;
    crush->pieces = reinterpret_cast<SMdlCrushPiece*>(cursor);
    cursor += pieces * sizeof(SMdlCrushPiece);
    SMdlCrushVertex* vertices[2];
    for (int b = 0; b < 2; ++b) {
      crush->regs[b] = new (cursor) SMdlCrushRegs{};
      cursor += sizeof(SMdlCrushRegs);
      vertices[b] = reinterpret_cast<SMdlCrushVertex*>(cursor);
      cursor += pieces * PIECE_VERTEX_BYTES;
      BuildRegs(crush->regs[b], *p, mat, pieces);
    }
    const uint8_t* uvs = mat.Buffer(0).uvs;
    uint32_t k = 0;
    ForEachTriangle(mat, flags, [&](uint32_t last) {
      auto* piece = new (&crush->pieces[k]) SMdlCrushPiece{};
      piece->lastVertex = static_cast<uint16_t>(last);
      piece->state = MDL_PIECE_START;
      for (int b = 0; b < 2; ++b) {
        piece->packet[b] = vertices[b] + VERTICES_PER_PIECE * k;
        for (uint32_t v = 0; v < VERTICES_PER_PIECE; ++v) {
          SMdlCrushVertex& out = piece->packet[b][v];
          out = SMdlCrushVertex{};
          out.q = 1.0f;
          if (uvs != nullptr) {
            // The three vertices of a triangle are the last one and the two before it in the
            // strip. The coordinates are fixed point with 4096 as one, so 2048 becomes 0.5.
            const uint8_t* uv = uvs + MDL_UV_BYTES * (last - 2 + v);
            out.s = static_cast<float>(ReadI16LE(uv)) / 4096.0f;
            out.t = static_cast<float>(ReadI16LE(uv + 2)) / 4096.0f;
          }
          // Positions are not known yet, so the vertices stay hidden until DrawCrushPieces has
          // projected them.
          out.flags = MDL_CRUSH_HIDDEN;
        }
      }
      ++k;
    });
    mat.crush = crush;
  }
  // Doubles as the mark that the part is set up, which the start, update and reset methods test.
  p->crushUsed = static_cast<int32_t>(cursor - static_cast<uint8_t*>(work));
  p->crushFlags = flags & MDL_CRUSH_SELECT_MASK;
}

// Steps an address back by the bytes this part took: with 0x400 used, 0x1400 gives 0x1000. A bad
// part gives 0.
intptr_t CModel::GetCrushWorkUsed(int part, intptr_t address) const {
  const SMdlPart* p = CrushPart(part);
  return p == nullptr ? 0 : address - p->crushUsed;
}

void CModel::ClearCrush(int part) {
  SMdlPart* p = CrushPart(part);
  if (p == nullptr || p->crushUsed == 0) return;
  // The work goes back to the owner: nothing may point into it any more.
  p->crushUsed = 0;
  p->crushFlags = 0;
  p->crushJoint = 0;
  p->crushOrigin = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  p->flags &= ~MDL_PART_CRUSH;
  for (int m = 0; m < p->materialCount; ++m) p->materials[m].crush = nullptr;
}

void CModel::StartCrush(int part, int joint, uint32_t options, const SMdlCrushParam* param) {
  SMdlPart* p = CrushPart(part);
  if (p == nullptr || p->crushUsed == 0 || joint < 0 || joint >= mJointNum) return;
  p->crushParams = param != nullptr ? *param : kMdlCrushDefaultParam;
  // Only the option bits are exchanged; the rest of crushFlags, the triangle selection among them,
  // stays. The movement itself begins with the next UpdateCrush.
  p->crushFlags = (p->crushFlags & ~MDL_CRUSH_OPTION_MASK) | (options & MDL_CRUSH_OPTION_MASK);
  p->crushJoint = joint;
}

void CModel::StartCrushParam(int part, const SMdlCrushParam* param) {
  const SMdlCrushParam& p = param != nullptr ? *param : kMdlCrushDefaultParam;
  StartCrush(part, p.joint, p.options, &p);
}

void CModel::StartCrushAt(int part, const FVECTOR* origin, uint32_t options, const SMdlCrushParam* param) {
  SMdlPart* p = CrushPart(part);
  if (p == nullptr || p->crushUsed == 0) return;
  // The parameters are copied, so the caller's structure need not outlive the call.
  p->crushParams = param != nullptr ? *param : kMdlCrushDefaultParam;
  const uint32_t kept = (options & ~MDL_CRUSH_FROM_ORIGIN) & MDL_CRUSH_OPTION_MASK;
  p->crushFlags = (p->crushFlags & ~MDL_CRUSH_OPTION_MASK) | kept | MDL_CRUSH_FROM_ORIGIN;
  p->crushJoint = -1;
  // The origin is read without a test, so unlike param it must not be null.
  p->crushOrigin = *origin;
}

// Rewinds without giving up the work or the parameters: with the part flag cleared, the next
// UpdateCrush begins again and InitPieces takes fresh matrices and colours. Replacing the whole
// piece state also drops the hidden bit.
void CModel::ResetCrush(int part) {
  SMdlPart* p = CrushPart(part);
  if (p == nullptr || p->crushUsed == 0) return;
  p->flags &= ~MDL_PART_CRUSH;
  p->crushFlags &= ~MDL_CRUSH_STATE_MASK;
  for (int m = 0; m < p->materialCount; ++m) {
    SMdlCrushMaterial* crush = p->materials[m].crush;
    for (uint32_t k = 0; crush != nullptr && k < crush->pieceCount; ++k) crush->pieces[k].state = MDL_PIECE_START;
  }
}

namespace {

// The pieces' matrices and colours when the break-apart starts.
void InitPieces(CModel& model, SMdlPart& part) {
  const int b = gGraphEnv.bufferIndex & 1;
  const SMdlPartBuffer& lit = part.buffer[b];
  const bool flat = (part.flags & (MDL_PART_LIGHT_COLOR | MDL_PART_NO_LIGHTS)) != 0;
  for (int m = 0; m < part.materialCount; ++m) {
    const SMdlMaterial& mat = part.materials[m];
    const SMdlMaterialBuffer& file = mat.Buffer(0);
    SMdlCrushMaterial* crush = mat.crush;
    for (uint32_t k = 0; crush != nullptr && k < crush->pieceCount; ++k) {
      SMdlCrushPiece& piece = crush->pieces[k];
      const uint32_t last = piece.lastVertex;
      // The skin data holds the joint number times four, so a byte of 12 means joint 3. The whole
      // triangle follows the joint of its last vertex, which keeps it rigid.
      uint32_t joint = file.skin != nullptr ? file.skin[MDL_SKIN_BYTES * last + 1] / 4u : 0u;
      if (joint >= model.mJointNum) joint = 0;
      FMATRIX skin;
      Vu0MulMatrix(&skin, &model.mpWorldMatrices[joint], &model.mpInverseBinds[joint]);

      FVECTOR centre{};
      for (uint32_t v = 0; v < VERTICES_PER_PIECE; ++v) {
        const FVECTOR p = Position(mat, last - 2 + v);
        centre = FVECTOR{centre.x + p.x, centre.y + p.y, centre.z + p.z, 0.0f};
      }
      Vu0ScaleVector(&centre, &centre, 0.33333334f);
      FMATRIX toCentre;
      Vu0UnitMatrix(&toCentre);
      Vu0TransMatrix(&toCentre, &toCentre, &centre);
      Vu0InverseMatrix(&piece.inverseCentre, &toCentre);
      // The centre is built into this matrix so that later spins turn the piece about its own
      // middle. DrawCrushPieces multiplies by inverseCentre again, which at the start leaves just
      // the skin matrix and the piece in its place.
      Vu0MulMatrix(&piece.current, &skin, &toCentre);

      // Colour: flat parts take their ambient row, the others light the last vertex's normal.
      const uint8_t* vertexColor = file.colors != nullptr ? file.colors + MDL_COLOR_BYTES * last : nullptr;
      int32_t rgba[4];
      if (flat) {
        for (int c = 0; c < 3; ++c) rgba[c] = Vu0FloatToInt(lit.lightColors.m[3][c]);
      } else {
        FVECTOR normal{0.0f, 0.0f, 0.0f, 0.0f};
        if (file.normals != nullptr) {
          const uint8_t* n = file.normals + MDL_NORMAL_BYTES * last;
          normal = FVECTOR{ReadF32LE(n), ReadF32LE(n + 4), ReadF32LE(n + 8), 0.0f};
        }
        // Without normals the vector is zero, the light terms vanish, and the ambient row alone
        // remains.
        Vu0ApplyRotMatrix(&normal, &skin, &normal);
        float c[3];
        for (int ch = 0; ch < 3; ++ch) c[ch] = lit.lightColors.m[3][ch];
        for (int i = 0; i < 3; ++i) {
          const float d = normal.x * lit.lightDirections.m[0][i] + normal.y * lit.lightDirections.m[1][i] +
                          normal.z * lit.lightDirections.m[2][i];
          for (int ch = 0; ch < 3; ++ch) c[ch] += d * lit.lightColors.m[i][ch];
        }
        for (int ch = 0; ch < 3; ++ch) {
          const float vertex = vertexColor != nullptr ? static_cast<float>(vertexColor[ch]) : 255.0f;
          // A part colour of 128 leaves the light unchanged and a vertex colour counts in 256ths:
          // light 200, part 128 and vertex 128 give 100.
          const float value = c[ch] * (static_cast<float>(part.color[ch]) / 128.0f) * (vertex / 256.0f);
          const int32_t magnitude = std::abs(Vu0FloatToInt(value));
          rgba[ch] = magnitude > 255 ? 255 : magnitude;
        }
      }
      rgba[3] = (part.flags & MDL_PART_EFM_ALT) && vertexColor != nullptr ? vertexColor[3] : part.alpha;
      for (int buffer = 0; buffer < 2; ++buffer) {
        // Both buffers get the colour now, since drawing later rewrites only positions and flags.
        // Lights that change after the start do not reach the pieces.
        for (uint32_t v = 0; v < VERTICES_PER_PIECE; ++v) std::memcpy(piece.packet[buffer][v].rgba, rgba, sizeof rgba);
      }
    }
  }
}

float Random() { return gMtRandom.GetFloat(); }

// One frame of every piece; returns the pieces that were alive when it began.
int MovePieces(CModel& model, SMdlPart& part) {
  const float step = gWorkRate.GetRate(1);
  const SMdlCrushParam& param = part.crushParams;
  const uint32_t options = part.crushFlags;
  // A group of fewer than one piece is a group of one.
  const int group = (options & MDL_CRUSH_GROUPS) ? (param.groupSize < 1 ? 1 : param.groupSize) : 1;
  FVECTOR origin = part.crushOrigin;
  if (!(options & MDL_CRUSH_FROM_ORIGIN)) {
    const int joint = part.crushJoint >= 0 && part.crushJoint < model.mJointNum ? part.crushJoint : 0;
    origin = MdlTranslation(model.mpWorldMatrices[joint]);
  }
  int alive = 0;
  for (int m = 0; m < part.materialCount; ++m) {
    SMdlCrushMaterial* crush = part.materials[m].crush;
    if (crush == nullptr) continue;
    // Values drawn for a group; pieces before the first draw use zeroes.
    FVECTOR groupPosition{};
    float life = 0.0f;
    float delay = 0.0f;
    float speed = 0.0f;
    for (uint32_t k = 0; k < crush->pieceCount; ++k) {
      SMdlCrushPiece& piece = crush->pieces[k];
      const uint32_t state = piece.state & 0xF;
      // Counted before the step, so a piece that dies in this call still counts, and the total
      // falls in the next one.
      if (state != MDL_PIECE_DEAD) ++alive;
      FVECTOR position{piece.current.m[3][0], piece.current.m[3][1], piece.current.m[3][2], 0.0f};
      switch (state) {
        case MDL_PIECE_START: {
          // The last index of a group draws the values, and they hold until the next draw. With a
          // size of 16, piece 15 draws for pieces 15 to 30 and piece 31 draws anew.
          if ((k + 1) % static_cast<uint32_t>(group) == 0) {
            groupPosition = position;
            life = param.lifeMin + Random() * (param.lifeMax - param.lifeMin);
            if (options & MDL_CRUSH_DELAY) delay = param.delayMin + Random() * (param.delayMax - param.delayMin);
            if (options & (MDL_CRUSH_FALL | MDL_CRUSH_RISE)) speed = Random() * param.speed;
          }
          piece.life = life;
          const bool waits = (options & MDL_CRUSH_DELAY) != 0;
          // The countdown serves twice, first as the delay and later as the blink timer. Starting
          // the movement at 0 makes the first blink come as soon as the life reaches blinkStart.
          piece.countdown = waits ? delay : 0.0f;
          piece.state = waits ? MDL_PIECE_WAITING : MDL_PIECE_MOVING;
          if (options & MDL_CRUSH_FALL) {
            piece.velocity = FVECTOR{0.0f, -speed, 0.0f, 0.0f};
          } else if (options & MDL_CRUSH_RISE) {
            piece.velocity = FVECTOR{0.0f, speed, 0.0f, 0.0f};
          } else {
            // The further the group lies from the origin, the faster it flies outward: at 10 units
            // and a speed of 1, the velocity is 1 for each update.
            const float scale = param.speed * 0.1f;
            piece.velocity = FVECTOR{(groupPosition.x - origin.x) * scale, (groupPosition.y - origin.y) * scale,
                                     (groupPosition.z - origin.z) * scale, 0.0f};
          }
          piece.scale = (options & MDL_CRUSH_DAMPING) ? FVECTOR{param.scaleXz, param.scaleY, param.scaleXz, 0.0f}
                                                      : FVECTOR{1.0f, 1.0f, 1.0f, 0.0f};
          // The fourth component is free, since damping uses three, so it carries the gravity.
          piece.scale.w = (options & MDL_CRUSH_GRAVITY) ? param.gravity : 0.0f;
          break;
        }
        case MDL_PIECE_WAITING:
          piece.countdown -= step;
          if (piece.countdown <= 0.0f) {
            piece.countdown = 0.0f;
            piece.state = (piece.state & ~0xFu) | MDL_PIECE_MOVING;
          }
          break;
        case MDL_PIECE_MOVING: {
          piece.life -= step;
          // The old velocity moves the piece before damping and gravity change it: a rise of 3
          // with no damping and a gravity of -0.5 moves by 3, then by 2.5.
          for (int axis = 0; axis < 3; ++axis) piece.current.m[3][axis] += piece.velocity[axis];
          for (int axis = 0; axis < 3; ++axis) piece.velocity[axis] *= piece.scale[axis];
          piece.velocity.y += piece.scale.w;
          if ((options & MDL_CRUSH_BLINK) && piece.life <= param.blinkStart) {
            piece.countdown -= step;
            if (piece.countdown <= 0.0f) {
              // Only the hidden bit flips; the state in the low four bits stays as it is.
              piece.state ^= MDL_PIECE_HIDDEN;
              piece.countdown = param.blinkPeriod;
            }
          }
          if (options & MDL_CRUSH_SPIN) {
            const float angle = step * param.spin;
            FMATRIX spin;
            Vu0UnitMatrix(&spin);
            Vu0RotMatrixX(&spin, &spin, angle);
            Vu0RotMatrixY(&spin, &spin, -angle);
            // The spin goes on the right, in the piece's own space, so it turns the piece without
            // shifting its centre.
            Vu0MulMatrix(&piece.current, &piece.current, &spin);
          }
          if (piece.life <= 0.0f) piece.state = MDL_PIECE_DEAD | MDL_PIECE_HIDDEN;
          break;
        }
        default:
          piece.state |= MDL_PIECE_HIDDEN;
          break;
      }
    }
  }
  return alive;
}

}  // namespace

// Returns the pieces alive when the step began, 0 once the break-apart is over or the model is of
// another kind, and -1 for a bad part or one not set up.
int CModel::UpdateCrush(int part) {
  const uint32_t kind = GetKind();
  if (kind != MDL_KIND_MOD && kind != MDL_KIND_EFM) return 0;
  SMdlPart* p = CrushPart(part);
  if (p == nullptr || p->crushUsed == 0) return -1;
  if (!(p->flags & MDL_PART_CRUSH)) {
    p->flags |= MDL_PART_CRUSH;
    p->crushFlags = (p->crushFlags & ~MDL_CRUSH_STATE_MASK) | MDL_CRUSH_START;
  }
  const uint32_t state = p->crushFlags & MDL_CRUSH_STATE_MASK;
  if (state == MDL_CRUSH_DONE || state == MDL_CRUSH_IDLE) return 0;
  if (state == MDL_CRUSH_START) {
    p->crushFlags = (p->crushFlags & ~MDL_CRUSH_STATE_MASK) | MDL_CRUSH_RUNNING;
    InitPieces(*this, *p);
  }
  if (p->crushFlags & MDL_CRUSH_MOVE) {
    const int alive = MovePieces(*this, *p);
    if (alive > 0) return alive;
  }
  // Reached when no piece was alive, or straight away without the move option. Later calls then
  // return 0 until ResetCrush.
  p->crushFlags = (p->crushFlags & ~MDL_CRUSH_STATE_MASK) | MDL_CRUSH_DONE;
  return 0;
}

// The pieces' vertices of a buffer projected onto the screen; a piece hidden or partly off the
// screen is marked not to draw.
void CModel::DrawCrushPieces(SMdlPart& part, int b) {
  const CView* view = CView::GetCurrent();
  for (int m = 0; m < part.materialCount; ++m) {
    const SMdlMaterial& mat = part.materials[m];
    SMdlCrushMaterial* crush = mat.crush;
    if (crush == nullptr) continue;
    // BuildRegs stored the fog of the setup moment, so it is refreshed here to follow fades.
    crush->regs[b]->words[MDL_CRUSH_FOG_WORD] = static_cast<uint64_t>((part.fog / 16) & 0xFF) << 56;
    for (uint32_t k = 0; k < crush->pieceCount; ++k) {
      SMdlCrushPiece& piece = crush->pieces[k];
      SMdlCrushVertex* out = piece.packet[b];
      bool drawn = view != nullptr && !(piece.state & MDL_PIECE_HIDDEN);
      IVECTOR screen[VERTICES_PER_PIECE];
      if (drawn) {
        FMATRIX local;
        FMATRIX toScreen;
        Vu0MulMatrix(&local, &piece.current, &piece.inverseCentre);
        Vu0MulMatrix(&toScreen, view->GetWorldScreen(), &local);
        // Stops at the first vertex off the screen. The remaining entries of screen stay unset,
        // which does no harm because a piece not drawn never reads them.
        for (uint32_t v = 0; v < VERTICES_PER_PIECE && drawn; ++v) {
          // Positions come from the model's own data each time, so that data must stay loaded
          // while pieces are drawn.
          const FVECTOR position = Position(mat, piece.lastVertex - 2 + v);
          Vu0RotTransPers(&screen[v], &toScreen, &position, 1);
          const IVECTOR& s = screen[v];
          drawn = s.x >= 0 && s.x <= SCREEN_LIMIT && s.y >= 0 && s.y <= SCREEN_LIMIT && s.z > 0;
        }
      }
      for (uint32_t v = 0; v < VERTICES_PER_PIECE; ++v) {
        if (drawn) {
          out[v].x = screen[v].x;
          out[v].y = screen[v].y;
          out[v].z = screen[v].z;
          out[v].flags = v + 1 == VERTICES_PER_PIECE ? 1u : 0u;
        } else {
          out[v].flags = MDL_CRUSH_HIDDEN;
        }
      }
    }
  }
}
