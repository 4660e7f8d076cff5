// member-uses: the clang front end's view of how the program uses its data members.
//
// Parses the translation units named on the command line with their compile commands from the
// compile database, and prints one fact per line (tab-separated) for every data member declared
// under the folders given with --check (paths relative to --root):
//   D key name type-flags union-key     a member (key: its declaration's file:line:col)
//   U key kind value location           a use: kind R (read), W (write), Z (a write of a constant
//                                       value, compared with the initial values by the caller),
//                                       I (an initial value: in-class or constructor initialiser)
//   H key name base-name base-key        a method of a derived class (key: its declaration) with the
//                                       name and parameters of a base's non-virtual method, which it
//                                       hides: a call through the base runs the base's
// The rules of what counts as a read or a write are in scripts/check-members, which runs this
// program and judges its facts.

#include "clang/AST/ASTConsumer.h"
#include "clang/AST/ASTContext.h"
#include "clang/AST/RecursiveASTVisitor.h"
#include "clang/Basic/SourceManager.h"
#include "clang/Frontend/CompilerInstance.h"
#include "clang/Frontend/FrontendAction.h"
#include "clang/Tooling/ArgumentsAdjusters.h"
#include "clang/Tooling/CompilationDatabase.h"
#include "clang/Tooling/Tooling.h"
#include "llvm/Support/raw_ostream.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace clang;

namespace {

std::string gRoot;                   // absolute, ends with '/'
std::vector<std::string> gChecked;   // folders whose members are checked, relative, end with '/'

std::map<std::string, std::string> gDeclared;   // key -> the D line
std::set<std::string> gUses;                    // "key\tkind\tvalue" seen
std::vector<std::string> gUseLines;             // the U lines in order
std::set<std::string> gBodiesSeen;              // header function bodies walked already
std::set<std::string> gHidden;                  // the H lines

enum : unsigned { kRead = 1, kWrite = 2 };

struct Use {
  unsigned bits = 0;
  bool constant = false;  // a write of the constant `value`
  std::string value;
  // A use of the whole object: its members (all levels) are used as `memberBits` say.
  unsigned memberBits = 0;
  // The range of a range-based for whose loop variable is a non-const reference: the uses of
  // the variable are the uses of the elements.
  const VarDecl* rangeVariable = nullptr;
};

std::string ValueText(const APValue& v, const ASTContext& ctx) {
  if (v.isInt()) return "i:" + toString(v.getInt(), 10);
  if (v.isFloat()) {
    char text[64];
    std::snprintf(text, sizeof text, "f:%.9g", v.getFloat().convertToDouble());
    return text;
  }
  if (v.isLValue() && v.isNullPointer()) return "null";
  return "";
}

// The value of a constant expression in the member's own type, or "" when it is not constant.
std::string ConstantOf(const Expr* e, const ASTContext& ctx) {
  if (e == nullptr || e->isValueDependent() || e->isTypeDependent()) return "";
  if (isa<ImplicitValueInitExpr>(e)) return "zero";
  if (const auto* list = dyn_cast<InitListExpr>(e->IgnoreParenImpCasts()))
    if (list->getNumInits() == 0) return "zero";
  if (const auto* construct = dyn_cast<CXXConstructExpr>(e->IgnoreParenImpCasts()))
    if (construct->getNumArgs() == 0) return "zero";
  QualType type = e->getType();
  if (!type->isScalarType()) return "";
  Expr::EvalResult result;
  if (!e->EvaluateAsRValue(result, ctx) || result.HasSideEffects) return "";
  const std::string text = ValueText(result.Val, ctx);
  if (text == "i:0" || text == "f:0" || text == "f:-0" || text == "null") return "zero";
  return text;
}

bool IsBytePointee(QualType pointee) {
  pointee = pointee.getCanonicalType().getUnqualifiedType();
  if (pointee->isVoidType()) return true;
  if (pointee->isCharType()) return true;
  if (const auto* builtin = pointee->getAs<BuiltinType>())
    if (builtin->getKind() == BuiltinType::UChar || builtin->getKind() == BuiltinType::SChar) return true;
  if (const auto* e = pointee->getAs<EnumType>())  // std::byte
    return e->getDecl()->getName() == "byte";
  return false;
}

const RecordDecl* RecordOf(QualType type) {
  type = type.getCanonicalType();
  while (const auto* array = dyn_cast<ArrayType>(type.getTypePtr())) type = array->getElementType().getCanonicalType();
  if (const auto* record = type->getAs<RecordType>()) return record->getDecl()->getDefinition();
  return nullptr;
}

std::string HeaderBodyKey(const FunctionDecl* fn, const SourceManager& sm);

class Visitor : public RecursiveASTVisitor<Visitor> {
 public:
  explicit Visitor(ASTContext& ctx) : mCtx(ctx), mSM(ctx.getSourceManager()) {}

  bool shouldVisitTemplateInstantiations() const { return true; }
  bool shouldVisitImplicitCode() const { return false; }

  bool TraverseDecl(Decl* d) {
    if (d == nullptr) return true;
    if (!isa<TranslationUnitDecl>(d)) {
      SourceLocation loc = d->getLocation();
      if (loc.isValid() && mSM.isInSystemHeader(mSM.getExpansionLoc(loc))) return true;
      if (const auto* fn = dyn_cast<FunctionDecl>(d); fn != nullptr && fn->doesThisDeclarationHaveABody()) {
        const std::string key = HeaderBodyKey(fn, mSM);
        if (!key.empty() && !gBodiesSeen.insert(key).second) return true;
      }
    }
    mDecls.push_back(d);
    bool ok = RecursiveASTVisitor::TraverseDecl(d);
    mDecls.pop_back();
    return ok;
  }

  bool TraverseStmt(Stmt* s, DataRecursionQueue* = nullptr) {
    if (s == nullptr) return true;
    mStack.push_back(s);
    bool ok = RecursiveASTVisitor::TraverseStmt(s, nullptr);
    mStack.pop_back();
    return ok;
  }

  bool TraverseConstructorInitializer(CXXCtorInitializer* init) {
    mInit.push_back(init);
    bool ok = RecursiveASTVisitor::TraverseConstructorInitializer(init);
    mInit.pop_back();
    return ok;
  }

  // ---- members declared ----
  bool VisitFieldDecl(FieldDecl* field) {
    if (field->isUnnamedBitfield()) return true;
    const std::string key = Key(field);
    if (key.empty()) return true;
    if (gDeclared.count(key) == 0) {
      std::string flags;
      QualType type = field->getType();
      if (mCtx.getBaseElementType(type).isConstQualified()) flags += "const,";
      if (type->isReferenceType()) flags += "ref,";
      if (RecordOf(type) != nullptr) flags += "record,";
      if (type->isArrayType()) flags += "array,";
      if (flags.empty()) flags = "-";
      std::string unionKey = "-";
      if (const auto* parent = dyn_cast<RecordDecl>(field->getParent()); parent != nullptr && parent->isUnion())
        unionKey = Where(parent->getLocation());
      gDeclared[key] = "D\t" + key + "\t" + Name(field) + "\t" + flags + "\t" + unionKey;
    }
    if (const Expr* init = field->getInClassInitializer()) {
      const std::string value = ConstantOf(init, mCtx);
      Emit(key, "I", value.empty() ? "?" : value, field->getLocation());
    }
    return true;
  }

  bool VisitVarDecl(VarDecl* var) {
    // A constant static member is a named constant, used in types and constant expressions too.
    if (!var->isStaticDataMember() || var->isConstexpr() || mCtx.getBaseElementType(var->getType()).isConstQualified())
      return true;
    const VarDecl* canonical = var->getCanonicalDecl();
    const std::string key = Key(canonical);
    if (key.empty()) return true;
    if (gDeclared.count(key) == 0) {
      std::string flags = "static,";
      if (var->getType()->isReferenceType()) flags += "ref,";
      if (RecordOf(var->getType()) != nullptr) flags += "record,";
      gDeclared[key] = "D\t" + key + "\t" + Name(canonical) + "\t" + flags + "\t-";
    }
    if (const Expr* init = var->getInit()) {
      const std::string value = ConstantOf(init, mCtx);
      Emit(key, "I", value.empty() ? "?" : value, var->getLocation());
    }
    return true;
  }

  bool VisitCXXConstructorDecl(CXXConstructorDecl* ctor) {
    if (!ctor->doesThisDeclarationHaveABody()) return true;
    for (const CXXCtorInitializer* init : ctor->inits()) {
      if (!init->isWritten() || !init->isMemberInitializer()) continue;
      const FieldDecl* field = init->getMember();
      const std::string key = Key(field);
      if (key.empty()) continue;
      const std::string value = ConstantOf(init->getInit(), mCtx);
      if (!value.empty())
        Emit(key, "I", value, init->getSourceLocation());
      else
        Emit(key, "W", "", init->getSourceLocation());
    }
    return true;
  }

  // ---- methods hiding a base's non-virtual method of the same name and parameters ----
  bool VisitCXXRecordDecl(CXXRecordDecl* record) {
    if (!record->isThisDeclarationADefinition() || record->isDependentContext() || record->getNumBases() == 0)
      return true;
    for (const CXXMethodDecl* method : record->methods()) {
      if (method->isImplicit() || method->isStatic() || isa<CXXConstructorDecl>(method) ||
          isa<CXXDestructorDecl>(method) || isa<CXXConversionDecl>(method) || !method->getDeclName().isIdentifier())
        continue;
      const std::string key = Where(method->getLocation());
      if (key.empty() || !Checked(key)) continue;
      HiddenIn(record, method, key);
    }
    return true;
  }

  void HiddenIn(const CXXRecordDecl* record, const CXXMethodDecl* method, const std::string& key) {
    for (const CXXBaseSpecifier& spec : record->bases()) {
      const CXXRecordDecl* base = spec.getType()->getAsCXXRecordDecl();
      if (base == nullptr || (base = base->getDefinition()) == nullptr) continue;
      for (const NamedDecl* found : base->lookup(method->getDeclName())) {
        const auto* other = dyn_cast<CXXMethodDecl>(found);
        if (other == nullptr || other->isVirtual() || other->isStatic() ||
            other->getNumParams() != method->getNumParams())
          continue;
        bool same = true;
        for (unsigned i = 0; i < method->getNumParams() && same; ++i)
          same = mCtx.hasSameUnqualifiedType(method->getParamDecl(i)->getType(), other->getParamDecl(i)->getType());
        if (!same) continue;
        const std::string line = "H\t" + key + "\t" + Name(method) + "\t" + Name(other) + "\t" +
                                 Where(other->getLocation());
        gHidden.insert(line);
      }
      HiddenIn(base, method, key);
    }
  }

  // ---- uses ----
  bool VisitMemberExpr(MemberExpr* expr) {
    const auto* field = dyn_cast<FieldDecl>(expr->getMemberDecl());
    const auto* var = dyn_cast<VarDecl>(expr->getMemberDecl());
    if (field == nullptr && (var == nullptr || !var->isStaticDataMember())) return true;
    Record(expr, field != nullptr ? Key(field) : Key(var->getCanonicalDecl()), expr->getMemberLoc());
    return true;
  }

  bool VisitDeclRefExpr(DeclRefExpr* expr) {
    if (const auto* loop = dyn_cast<VarDecl>(expr->getDecl()); loop != nullptr && mRangeVariables.count(loop) != 0) {
      const std::vector<std::string> keys = mRangeVariables[loop];  // the range and what holds it
      for (const std::string& key : keys) Record(expr, key, expr->getLocation());
    } else if (const auto* var = dyn_cast<VarDecl>(expr->getDecl()); var != nullptr && var->isStaticDataMember()) {
      Record(expr, Key(var->getCanonicalDecl()), expr->getLocation());
    } else if (const auto* field = dyn_cast<FieldDecl>(expr->getDecl())) {
      // A pointer to member (&T::m): anything may be done through it.
      const std::string key = Key(field);
      if (!key.empty()) {
        Emit(key, "R", "", expr->getLocation());
        Emit(key, "W", "", expr->getLocation());
      }
    }
    return true;
  }

  // offsetof outside a layout assertion: the member is reached through its byte offset.
  bool VisitOffsetOfExpr(OffsetOfExpr* expr) {
    for (const Decl* d : mDecls)
      if (isa<StaticAssertDecl>(d)) return true;
    for (unsigned i = 0; i < expr->getNumComponents(); ++i) {
      const OffsetOfNode& node = expr->getComponent(i);
      if (node.getKind() != OffsetOfNode::Field) continue;
      const std::string key = Key(node.getField());
      Emit(key, "R", "", expr->getBeginLoc());
      Emit(key, "W", "", expr->getBeginLoc());
    }
    return true;
  }

  // A brace list that fills a record's members: each member given a value is written.
  bool VisitInitListExpr(InitListExpr* list) {
    const InitListExpr* semantic = list->isSemanticForm() ? list : list->getSemanticForm();
    if (semantic == nullptr) semantic = list;
    const auto* recordType = semantic->getType()->getAs<RecordType>();
    if (recordType == nullptr || semantic->getType()->isDependentType()) return true;
    const RecordDecl* record = recordType->getDecl()->getDefinition();
    if (record == nullptr) return true;
    if (record->isUnion()) {
      if (const FieldDecl* field = semantic->getInitializedFieldInUnion(); field != nullptr && semantic->getNumInits() > 0)
        ListWrite(field, semantic->getInit(0));
      return true;
    }
    unsigned index = 0;
    if (const auto* cxx = dyn_cast<CXXRecordDecl>(record)) index = cxx->getNumBases();
    for (const FieldDecl* field : record->fields()) {
      if (field->isUnnamedBitfield()) continue;
      if (index >= semantic->getNumInits()) break;
      ListWrite(field, semantic->getInit(index));
      ++index;
    }
    return true;
  }

  // memset, memcpy and memmove of a whole object; bit_cast.
  bool VisitCallExpr(CallExpr* call) {
    const FunctionDecl* callee = call->getDirectCallee();
    if (callee == nullptr || callee->getIdentifier() == nullptr) return true;
    const StringRef name = callee->getName();
    const SourceLocation loc = call->getBeginLoc();
    if ((name == "memset" || name == "__builtin_memset") && call->getNumArgs() == 3) {
      const RecordDecl* record = PointeeRecord(call->getArg(0));
      if (record == nullptr) return true;
      const std::string value = ConstantOf(call->getArg(1), mCtx);
      WholeObject(record, value == "zero" ? 'Z' : 'W', loc);
    } else if ((name == "memcpy" || name == "memmove" || name == "__builtin_memcpy" || name == "__builtin_memmove") &&
               call->getNumArgs() == 3) {
      const RecordDecl* to = PointeeRecord(call->getArg(0));
      const RecordDecl* from = PointeeRecord(call->getArg(1));
      if (to != nullptr && to != from) WholeObject(to, 'W', loc);
      if (from != nullptr && to != from) WholeObject(from, 'R', loc);
    } else if (name == "bit_cast" && call->getNumArgs() == 1) {
      const RecordDecl* to = RecordOf(call->getType());
      const RecordDecl* from = RecordOf(call->getArg(0)->getType());
      if (to != nullptr && to != from) WholeObject(to, 'W', loc);
      if (from != nullptr && to != from) WholeObject(from, 'R', loc);
    }
    return true;
  }

  // A record laid over bytes (loaded data) is filled by them; bytes taken of a record read it.
  bool VisitExplicitCastExpr(ExplicitCastExpr* cast) {
    QualType to = cast->getType();
    QualType from = cast->getSubExpr()->getType();
    if (to->isDependentType() || from->isDependentType()) return true;
    QualType toPointee = to->isPointerType() ? to->getPointeeType() : (to->isReferenceType() ? to.getNonReferenceType() : QualType());
    QualType fromPointee = from->isPointerType() ? from->getPointeeType() : QualType();
    if (toPointee.isNull()) return true;
    const SourceLocation loc = cast->getBeginLoc();
    if (const RecordDecl* record = RecordOf(toPointee); record != nullptr && !toPointee->isReferenceType()) {
      // An object with a virtual table is never loaded from bytes: a cast of storage to it finds the
      // object constructed there (placement new), whose members its constructor wrote.
      const auto* cxx = dyn_cast<CXXRecordDecl>(record);
      const bool constructed = cxx != nullptr && cxx->hasDefinition() && cxx->isPolymorphic();
      if (!constructed && ((!fromPointee.isNull() && IsBytePointee(fromPointee)) || from->isIntegerType() ||
                           (to->isReferenceType() && IsBytePointee(from))))
        WholeObject(record, 'W', loc);
    }
    if (!fromPointee.isNull() && IsBytePointee(toPointee)) {
      if (const RecordDecl* record = RecordOf(fromPointee)) {
        WholeObject(record, 'R', loc);
        if (!toPointee.isConstQualified()) WholeObject(record, 'W', loc);
      }
    }
    return true;
  }

 private:
  std::string Where(SourceLocation loc) const {
    loc = mSM.getExpansionLoc(loc);
    PresumedLoc presumed = mSM.getPresumedLoc(loc);
    if (presumed.isInvalid()) return "";
    std::string file = presumed.getFilename();
    if (file.compare(0, gRoot.size(), gRoot) == 0) file = file.substr(gRoot.size());
    return file + ":" + std::to_string(presumed.getLine()) + ":" + std::to_string(presumed.getColumn());
  }

  bool Checked(const std::string& where) const {
    for (const std::string& folder : gChecked)
      if (where.compare(0, folder.size(), folder) == 0) return true;
    return false;
  }

  std::string Key(const Decl* d) const {
    if (d == nullptr) return "";
    // The member of a template's instance is the template's member.
    if (const auto* field = dyn_cast<FieldDecl>(d)) {
      const auto* parent = dyn_cast<CXXRecordDecl>(field->getParent());
      if (parent != nullptr && parent->getTemplateInstantiationPattern() != nullptr) {
        const CXXRecordDecl* pattern = parent->getTemplateInstantiationPattern();
        for (const FieldDecl* f : pattern->fields())
          if (f->getName() == field->getName()) { d = f; break; }
      }
    }
    const std::string where = Where(d->getLocation());
    if (where.empty() || !Checked(where)) return "";
    return where;
  }

  static std::string Name(const NamedDecl* d) {
    std::string text;
    llvm::raw_string_ostream out(text);
    PrintingPolicy policy(d->getASTContext().getLangOpts());
    policy.SuppressUnwrittenScope = true;
    policy.AnonymousTagLocations = false;
    d->printQualifiedName(out, policy);
    return out.str();
  }

  void Emit(const std::string& key, const char* kind, const std::string& value, SourceLocation loc) {
    if (key.empty()) return;
    std::string id = key + "\t" + kind + "\t" + value;
    // A use in the tests' own code, or in the writers and the other code outside the program that
    // they include, is kept apart: it must not stand in for the program's.
    const std::string where = Where(loc);
    bool test = false;
    for (const char* folder : {"tests/", "rigs/", "formats/", "bench/", "fuzz/", "sample/"})
      test = test || where.compare(0, std::strlen(folder), folder) == 0;
    if (!gUses.insert(test ? id + "\ttests" : id).second) return;
    gUseLines.push_back("U\t" + id + "\t" + where);
  }

  void ListWrite(const FieldDecl* field, const Expr* init) {
    if (init == nullptr || isa<ImplicitValueInitExpr>(init) || isa<CXXDefaultInitExpr>(init)) return;
    const std::string key = Key(field);
    if (key.empty()) return;
    const std::string value = ConstantOf(init, mCtx);
    if (value.empty())
      Emit(key, "W", "", init->getBeginLoc());
    else
      Emit(key, "Z", value, init->getBeginLoc());
  }

  const RecordDecl* PointeeRecord(const Expr* arg) const {
    arg = arg->IgnoreParenImpCasts();
    QualType type = arg->getType();
    if (!type->isPointerType()) return nullptr;
    return RecordOf(type->getPointeeType());
  }

  // Every member of `record`, at every level, used as `kind` says (W, Z or R).
  void WholeObject(const RecordDecl* record, char kind, SourceLocation loc, int depth = 0) {
    if (record == nullptr || depth > 8) return;
    if (const auto* cxx = dyn_cast<CXXRecordDecl>(record))
      for (const CXXBaseSpecifier& base : cxx->bases())
        WholeObject(RecordOf(base.getType()), kind, loc, depth + 1);
    for (const FieldDecl* field : record->fields()) {
      if (field->isUnnamedBitfield()) continue;
      const std::string key = Key(field);
      if (!key.empty()) {
        if (kind == 'Z') Emit(key, "Z", "zero", loc);
        else if (kind == 'W') Emit(key, "W", "", loc);
        else Emit(key, "R", "", loc);
      }
      WholeObject(RecordOf(field->getType()), kind, loc, depth + 1);
    }
  }

  void Record(const Expr* expr, const std::string& key, SourceLocation loc) {
    if (key.empty()) return;
    // The use is judged from the innermost expression outwards.
    size_t index = mStack.size();
    while (index > 0 && mStack[index - 1] != expr) --index;
    if (index == 0) return;
    const Use use = Classify(index - 1);
    if (use.rangeVariable != nullptr) {
      mRangeVariables[use.rangeVariable].push_back(key);
      return;
    }
    if (use.bits & kRead) Emit(key, "R", "", loc);
    if (use.bits & kWrite) {
      if (use.constant)
        Emit(key, "Z", use.value, loc);
      else
        Emit(key, "W", "", loc);
    }
    if (use.memberBits != 0) {
      QualType type = expr->getType();
      const RecordDecl* record = RecordOf(type);
      if (use.memberBits & kWrite) WholeObject(record, use.constant && use.value == "zero" ? 'Z' : 'W', loc);
      if (use.memberBits & kRead) WholeObject(record, 'R', loc);
    }
  }

  static Use Bits(unsigned bits) {
    Use use;
    use.bits = bits;
    return use;
  }

  // How the value of a call's argument `arg` (a glvalue, or a pointer to the member when
  // `pointer`) is used by the parameter it binds to.
  static Use ByParameter(QualType param, bool pointer) {
    if (param.isNull()) return Bits(kRead | kWrite);
    if (param->isReferenceType()) {
      QualType referee = param.getNonReferenceType();
      if (param->isRValueReferenceType()) return Bits(kRead | kWrite);
      if (pointer) {  // a pointer bound to a reference: `T* const&` reads it, `T*&` may change what it points to
        return Bits(kRead | kWrite);
      }
      return referee.isConstQualified() ? Bits(kRead) : Bits(kRead | kWrite);
    }
    if (pointer) {
      if (param->isPointerType()) return param->getPointeeType().isConstQualified() ? Bits(kRead) : Bits(kRead | kWrite);
      return Bits(kRead | kWrite);
    }
    return Bits(kRead);
  }

  const Expr* Strip(const Expr* e) const { return e->IgnoreParens(); }

  // Whether the value of the statement at mStack[index] is used by its parent.
  bool ValueUsed(size_t index) const {
    if (index == 0) return false;
    const Stmt* parent = mStack[index - 1];
    if (isa<CompoundStmt>(parent)) return false;
    if (const auto* forStmt = dyn_cast<ForStmt>(parent)) return forStmt->getInc() != mStack[index] && forStmt->getInit() != mStack[index];
    if (isa<ParenExpr>(parent) || isa<ExprWithCleanups>(parent)) return ValueUsed(index - 1);
    if (const auto* binary = dyn_cast<BinaryOperator>(parent); binary != nullptr && binary->getOpcode() == BO_Comma)
      return binary->getRHS() == mStack[index] && ValueUsed(index - 1);
    if (const auto* cast = dyn_cast<CastExpr>(parent); cast != nullptr && cast->getCastKind() == CK_ToVoid) return false;
    if (isa<CaseStmt>(parent) || isa<DefaultStmt>(parent) || isa<LabelStmt>(parent)) return false;
    if (const auto* ifStmt = dyn_cast<IfStmt>(parent)) return ifStmt->getCond() == mStack[index];
    if (const auto* whileStmt = dyn_cast<WhileStmt>(parent)) return whileStmt->getCond() == mStack[index];
    if (const auto* doStmt = dyn_cast<DoStmt>(parent)) return doStmt->getCond() == mStack[index];
    if (const auto* switchStmt = dyn_cast<SwitchStmt>(parent)) return switchStmt->getCond() == mStack[index];
    // Another statement holds it as a statement of its own (a loop's body): its value is dropped.
    if (!isa<Expr>(parent)) return isa<ReturnStmt>(parent) || isa<DeclStmt>(parent);
    return true;
  }

  Use MethodUse(const CXXMethodDecl* method, size_t callIndex) const {
    if (method == nullptr) return Bits(kRead | kWrite);
    if (method->isCopyAssignmentOperator() || method->isMoveAssignmentOperator()) {
      // A copy from another object of the type carries its members' values over: it writes the
      // member as a whole, not its members one by one.
      return Bits(kWrite);
    }
    const OverloadedOperatorKind op = method->getOverloadedOperator();
    if (op == OO_Equal) return Bits(kWrite);
    if (op == OO_PlusEqual || op == OO_MinusEqual || op == OO_StarEqual || op == OO_SlashEqual || op == OO_PipeEqual ||
        op == OO_AmpEqual || op == OO_CaretEqual || op == OO_PercentEqual || op == OO_LessLessEqual ||
        op == OO_GreaterGreaterEqual)
      return Bits(kWrite);
    if (op == OO_PlusPlus || op == OO_MinusMinus) return Bits(kWrite | (ValueUsed(callIndex) ? kRead : 0u));
    QualType result = method->getReturnType();
    // An element or part handed out by reference: judged by what is done with it (a method that
    // hands back the object itself, for chained calls, changes it).
    const QualType own = mCtx.getRecordType(method->getParent()).getCanonicalType();
    if (result->isReferenceType() && !result.getNonReferenceType().isConstQualified() && !method->isConst() &&
        result.getNonReferenceType().getCanonicalType().getUnqualifiedType() != own)
      return Classify(callIndex);
    if (result->isPointerType() && !result->getPointeeType().isConstQualified() && !method->isConst() &&
        result->getPointeeType().getCanonicalType().getUnqualifiedType() != own)
      return ClassifyPointer(callIndex);
    if (method->isConst()) return Bits(kRead);
    return Bits(kRead | kWrite);
  }

  // The use of the glvalue at mStack[index].
  Use Classify(size_t index) const { return Walk(index, false); }
  // The use of a pointer to the member at mStack[index].
  Use ClassifyPointer(size_t index) const { return Walk(index, true); }

  Use Walk(size_t index, bool pointer) const {
    const Stmt* current = mStack[index];
    while (index > 0) {
      const Stmt* parent = mStack[index - 1];
      --index;
      // Parentheses are looked through where the parent is compared (Strip), so they leave the
      // current expression as it is.
      if (isa<ParenExpr>(parent)) continue;
      if (isa<FullExpr>(parent) || isa<CXXBindTemporaryExpr>(parent) || isa<MaterializeTemporaryExpr>(parent)) {
        current = parent;
        continue;
      }
      if (const auto* cast = dyn_cast<CastExpr>(parent)) {
        switch (cast->getCastKind()) {
          case CK_LValueToRValue:
            return Bits(kRead);
          case CK_ArrayToPointerDecay:
            pointer = true;
            current = parent;
            continue;
          case CK_ToVoid:
            return Bits(0);
          case CK_NoOp:
          case CK_DerivedToBase:
          case CK_UncheckedDerivedToBase:
          case CK_BaseToDerived:
          case CK_LValueBitCast:
          case CK_Dependent:
            current = parent;
            continue;
          case CK_BitCast:
            if (pointer) {
              QualType to = cast->getType();
              if (to->isPointerType() && to->getPointeeType().isConstQualified()) return Bits(kRead);
              current = parent;
              continue;
            }
            return Bits(kRead);
          default:
            if (pointer) {
              if (cast->getCastKind() == CK_PointerToBoolean || cast->getCastKind() == CK_PointerToIntegral) return Bits(0);
              return Bits(kRead | kWrite);
            }
            return Bits(kRead);
        }
      }
      if (const auto* member = dyn_cast<MemberExpr>(parent)) {
        if (Strip(member->getBase()) != current) return Bits(kRead);
        if (member->isArrow() && !pointer) return Bits(kRead);  // a pointer member, read to reach its target
        if (isa<CXXMethodDecl>(member->getMemberDecl())) {
          // A method named on the member: the call above judges it.
          if (index == 0) return Bits(kRead | kWrite);
          const auto* call = dyn_cast<CXXMemberCallExpr>(mStack[index - 1]);
          if (call == nullptr) return Bits(kRead | kWrite);
          return MethodUse(call->getMethodDecl(), index - 1);
        }
        pointer = false;  // a part of the member stands for it
        current = parent;
        continue;
      }
      if (const auto* subscript = dyn_cast<ArraySubscriptExpr>(parent)) {
        if (Strip(subscript->getBase()) == current && pointer) {
          pointer = false;
          current = parent;
          continue;
        }
        return Bits(kRead);  // used as the index
      }
      if (const auto* unary = dyn_cast<UnaryOperator>(parent)) {
        switch (unary->getOpcode()) {
          case UO_AddrOf:
            if (pointer) return Bits(kRead | kWrite);
            pointer = true;
            current = parent;
            continue;
          case UO_Deref:
            if (!pointer) return Bits(kRead);
            pointer = false;
            current = parent;
            continue;
          case UO_PreInc:
          case UO_PreDec:
          case UO_PostInc:
          case UO_PostDec:
            if (pointer) return Bits(kRead | kWrite);
            return Bits(kWrite | (ValueUsed(index) ? kRead : 0u));
          default:
            return Bits(kRead);
        }
      }
      if (const auto* binary = dyn_cast<BinaryOperator>(parent)) {
        const bool left = Strip(binary->getLHS()) == current;
        if (binary->getOpcode() == BO_Comma) {
          if (left) return Bits(0);
          current = parent;
          continue;
        }
        if (binary->isAssignmentOp() && left && !pointer) {
          Use use = Bits(kWrite);
          if (binary->getOpcode() == BO_Assign) {
            const std::string value = ConstantOf(binary->getRHS(), mCtx);
            if (!value.empty()) {
              use.constant = true;
              use.value = value;
            }
            if (ValueUsed(index)) use.bits |= kRead;
          }
          return use;
        }
        if (pointer && binary->getOpcode() == BO_Assign && !left) return ByParameter(binary->getLHS()->getType(), true);
        if (pointer && (binary->getOpcode() == BO_Add || binary->getOpcode() == BO_Sub) &&
            binary->getType()->isPointerType()) {
          current = parent;
          continue;
        }
        if (pointer && (binary->isComparisonOp() || binary->getOpcode() == BO_Sub)) return Bits(0);
        return Bits(kRead);
      }
      if (const auto* conditional = dyn_cast<AbstractConditionalOperator>(parent)) {
        if (Strip(conditional->getCond()) == current) return Bits(kRead);
        current = parent;
        continue;
      }
      if (const auto* call = dyn_cast<CallExpr>(parent)) {
        const FunctionDecl* callee = call->getDirectCallee();
        if (const auto* memberCall = dyn_cast<CXXMemberCallExpr>(call)) {
          const Expr* object = memberCall->getImplicitObjectArgument();
          if (object != nullptr && Strip(object) == current) return MethodUse(memberCall->getMethodDecl(), index);
        }
        if (const auto* op = dyn_cast<CXXOperatorCallExpr>(call)) {
          if (const auto* method = dyn_cast_or_null<CXXMethodDecl>(callee);
              method != nullptr && op->getNumArgs() > 0 && Strip(op->getArg(0)) == current)
            return MethodUse(method, index);
        }
        if (callee == nullptr) return Bits(kRead | kWrite);
        unsigned offset = 0;
        if (isa<CXXOperatorCallExpr>(call) && isa<CXXMethodDecl>(callee)) offset = 1;
        for (unsigned i = 0; i < call->getNumArgs(); ++i) {
          if (Strip(call->getArg(i)) != current) continue;
          if (i < offset) return Bits(kRead | kWrite);
          const StringRef name = callee->getIdentifier() != nullptr ? callee->getName() : StringRef();
          if (pointer && (name == "memset" || name == "__builtin_memset") && i == 0) {
            Use use = Bits(kWrite);
            use.memberBits = kWrite;
            const std::string value = ConstantOf(call->getArg(1), mCtx);
            if (value == "zero") {
              use.constant = true;
              use.value = value;
            }
            return use;
          }
          if (pointer && (name == "memcpy" || name == "memmove" || name == "__builtin_memcpy" || name == "__builtin_memmove")) {
            if (i == 0) return Bits(kWrite);
            if (i == 1) return Bits(kRead);
          }
          const unsigned p = i - offset;
          if (p >= callee->getNumParams()) return pointer ? Bits(kRead | kWrite) : Bits(kRead);
          return ByParameter(callee->getParamDecl(p)->getType(), pointer);
        }
        return Bits(kRead | kWrite);
      }
      if (const auto* construct = dyn_cast<CXXConstructExpr>(parent)) {
        const CXXConstructorDecl* ctor = construct->getConstructor();
        for (unsigned i = 0; i < construct->getNumArgs(); ++i) {
          if (Strip(construct->getArg(i)) != current) continue;
          if (ctor == nullptr || i >= ctor->getNumParams()) return Bits(kRead);
          return ByParameter(ctor->getParamDecl(i)->getType(), pointer);
        }
        return Bits(kRead);
      }
      if (const auto* list = dyn_cast<InitListExpr>(parent)) {
        // The element's type in the list's semantic form: a pointer to it or a reference to it kept.
        const InitListExpr* semantic = list->isSemanticForm() ? list : list->getSemanticForm();
        const bool decays = !pointer && cast<Expr>(current)->getType()->isArrayType();
        if (semantic != nullptr && (pointer || decays)) {
          for (unsigned i = 0; i < list->getNumInits() && i < semantic->getNumInits(); ++i) {
            if (Strip(list->getInit(i)) != current) continue;
            QualType target = semantic->getInit(i)->getType();
            if (target->isPointerType()) return ByParameter(target, true);
            if (target->isArrayType()) return Bits(kRead);
          }
        }
        return pointer ? Bits(kRead | kWrite) : Bits(kRead);
      }
      if (const auto* ret = dyn_cast<ReturnStmt>(parent)) {
        (void)ret;
        QualType result = ReturnTypeHere();
        if (result.isNull()) return Bits(kRead | kWrite);
        return ByParameter(result, pointer);
      }
      if (const auto* declStmt = dyn_cast<DeclStmt>(parent)) {
        for (const Decl* d : declStmt->decls()) {
          const auto* var = dyn_cast<VarDecl>(d);
          if (var == nullptr || var->getInit() == nullptr || Strip(var->getInit()) != current) continue;
          if (var->isImplicit() && index > 0) {
            // The range of a range-based for: the loop variable says how the elements are used.
            if (const auto* range = dyn_cast<CXXForRangeStmt>(mStack[index - 1])) {
              QualType loopType = range->getLoopVariable()->getType();
              if (loopType->isReferenceType() && !loopType.getNonReferenceType().isConstQualified() && !pointer)
                return Bits(kRead | kWrite);
              return Bits(kRead);
            }
          }
          return ByParameter(var->getType(), pointer);
        }
        return Bits(kRead);
      }
      if (isa<UnaryExprOrTypeTraitExpr>(parent) || isa<CXXTypeidExpr>(parent) || isa<CXXNoexceptExpr>(parent))
        return Bits(0);
      if (const auto* range = dyn_cast<CXXForRangeStmt>(parent)) {
        QualType loopType = range->getLoopVariable()->getType();
        if (pointer) return Bits(kRead | kWrite);
        if (loopType->isReferenceType() && !loopType.getNonReferenceType().isConstQualified()) {
          if (cast<Expr>(current)->getType()->isArrayType()) {
            Use use;
            use.rangeVariable = range->getLoopVariable();
            return use;
          }
          return Bits(kRead | kWrite);
        }
        return Bits(kRead);
      }
      if (isa<LambdaExpr>(parent)) return Bits(kRead | kWrite);
      if (isa<Expr>(parent)) return pointer ? Bits(kRead | kWrite) : Bits(kRead);
      // A statement: the value is dropped (an expression statement) or tested.
      if (isa<CompoundStmt>(parent)) return Bits(0);
      return Bits(kRead);
    }
    // The root of a traversal: a variable's or a member's initialiser, a default argument.
    if (!mDecls.empty()) {
      if (!mInit.empty() && mInit.back()->getInit() != nullptr && Strip(mInit.back()->getInit()) == current) {
        if (const FieldDecl* field = mInit.back()->getMember()) return ByParameter(field->getType(), pointer);
      }
      if (const auto* var = dyn_cast<VarDecl>(mDecls.back()); var != nullptr && var->getInit() != nullptr &&
                                                              Strip(var->getInit()) == current)
        return ByParameter(var->getType(), pointer);
      if (const auto* field = dyn_cast<FieldDecl>(mDecls.back()))
        return ByParameter(field->getType(), pointer);
    }
    return pointer ? Bits(kRead | kWrite) : Bits(kRead);
  }

  QualType ReturnTypeHere() const {
    for (auto it = mDecls.rbegin(); it != mDecls.rend(); ++it) {
      if (const auto* fn = dyn_cast<FunctionDecl>(*it)) return fn->getReturnType();
    }
    return QualType();
  }

  ASTContext& mCtx;
  SourceManager& mSM;
  std::vector<Stmt*> mStack;
  std::vector<Decl*> mDecls;
  std::vector<CXXCtorInitializer*> mInit;
  std::map<const VarDecl*, std::vector<std::string>> mRangeVariables;
};

// The key of a function body for the set of those walked already ("" when it is walked in each unit:
// the main file's, a template's).
std::string HeaderBodyKey(const FunctionDecl* fn, const SourceManager& sm) {
  if (fn->isTemplateInstantiation() || fn->isDependentContext() || fn->getDescribedFunctionTemplate() != nullptr)
    return "";
  SourceLocation loc = sm.getExpansionLoc(fn->getLocation());
  if (sm.isInMainFile(loc)) return "";
  PresumedLoc presumed = sm.getPresumedLoc(loc);
  if (presumed.isInvalid()) return "";
  return std::string(presumed.getFilename()) + ":" + std::to_string(presumed.getLine()) + ":" +
         std::to_string(presumed.getColumn());
}

class Consumer : public ASTConsumer {
 public:
  explicit Consumer(SourceManager& sm) : mSM(sm) {}

  void HandleTranslationUnit(ASTContext& ctx) override {
    Visitor visitor(ctx);
    visitor.TraverseDecl(ctx.getTranslationUnitDecl());
  }

  // The bodies of the system headers' functions and of the headers' functions walked in an earlier
  // unit are not parsed (the front end keeps those it needs: constexpr ones, deduced return types).
  bool shouldSkipFunctionBody(Decl* d) override {
    const SourceLocation loc = mSM.getExpansionLoc(d->getLocation());
    if (mSM.isInSystemHeader(loc)) return true;
    const auto* fn = d->getAsFunction();
    if (fn == nullptr) return false;
    const std::string key = HeaderBodyKey(fn, mSM);
    return !key.empty() && gBodiesSeen.count(key) != 0;
  }

 private:
  SourceManager& mSM;
};

class Action : public ASTFrontendAction {
 public:
  std::unique_ptr<ASTConsumer> CreateASTConsumer(CompilerInstance& ci, StringRef) override {
    ci.getFrontendOpts().SkipFunctionBodies = true;
    return std::make_unique<Consumer>(ci.getSourceManager());
  }
};

}  // namespace

int main(int argc, const char** argv) {
  std::string buildDir, out;
  std::vector<std::string> files, extra;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&](const char* option) -> bool {
      const std::string prefix = std::string(option) + "=";
      return arg.compare(0, prefix.size(), prefix) == 0;
    };
    if (value("--root")) {
      gRoot = arg.substr(7);
      if (gRoot.back() != '/') gRoot += '/';
    } else if (value("--build")) {
      buildDir = arg.substr(8);
    } else if (value("--check")) {
      std::string folder = arg.substr(8);
      if (folder.back() != '/') folder += '/';
      gChecked.push_back(folder);
    } else if (value("--out")) {
      out = arg.substr(6);
    } else if (value("--extra-arg")) {
      extra.push_back(arg.substr(12));
    } else {
      files.push_back(arg);
    }
  }
  if (gRoot.empty() || buildDir.empty() || gChecked.empty()) {
    std::fprintf(stderr, "usage: member-uses --root=DIR --build=DIR --check=FOLDER... [--out=FILE] files...\n");
    return 2;
  }
  std::string error;
  std::unique_ptr<tooling::CompilationDatabase> db = tooling::CompilationDatabase::loadFromDirectory(buildDir, error);
  if (!db) {
    std::fprintf(stderr, "member-uses: %s\n", error.c_str());
    return 2;
  }
  tooling::ClangTool tool(*db, files);
  tool.appendArgumentsAdjuster(tooling::getClangSyntaxOnlyAdjuster());
  tool.appendArgumentsAdjuster(tooling::getClangStripOutputAdjuster());
  tool.appendArgumentsAdjuster(tooling::getClangStripDependencyFileAdjuster());
  std::vector<std::string> more = {"-w"};
  more.insert(more.end(), extra.begin(), extra.end());
  tool.appendArgumentsAdjuster(tooling::getInsertArgumentAdjuster(more, tooling::ArgumentInsertPosition::END));
  const int status = tool.run(tooling::newFrontendActionFactory<Action>().get());

  FILE* file = out.empty() ? stdout : std::fopen(out.c_str(), "w");
  if (file == nullptr) {
    std::fprintf(stderr, "member-uses: cannot write %s\n", out.c_str());
    return 2;
  }
  for (const auto& [key, line] : gDeclared) std::fprintf(file, "%s\n", line.c_str());
  for (const std::string& line : gUseLines) std::fprintf(file, "%s\n", line.c_str());
  for (const std::string& line : gHidden) std::fprintf(file, "%s\n", line.c_str());
  if (file != stdout) std::fclose(file);
  return status;
}
