/*
 * Declares the table of function pointers through which GL is called, and the single list that
 * describes it. Each row of the list names a table member, the driver function behind it and the
 * kind it is counted under. The struct below expands the list into its members, and GraphicsGl.cpp
 * expands it twice more to fill the driver table and the counting table. A new entry point
 * therefore needs one new row and nothing else. The prototype macro has to be defined before the
 * GL header is included, because the expansions take the address of each function and so need its
 * declaration.
 */
#pragma once
// Inside host/ only: the GL entry points of the graphics device, called through one table.
//
// The table normally holds the driver's functions themselves. Tests and measurements select
// the counting table instead (GfxCountDriverCalls), whose entries count each call by kind and
// pass it on, so that what a frame costs in driver calls can be read without a tracing tool.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include "host/GraphicsDevice.h"

namespace host {

// Every entry point the device uses: X(table member, driver function, kind of call).
#define GFX_GL_FUNCTIONS(X)                                               \
  X(ActiveTexture, glActiveTexture, GFX_CALL_STATE)                       \
  X(AttachShader, glAttachShader, GFX_CALL_OBJECT)                        \
  X(BindBuffer, glBindBuffer, GFX_CALL_STATE)                             \
  X(BindFramebuffer, glBindFramebuffer, GFX_CALL_STATE)                   \
  X(BindRenderbuffer, glBindRenderbuffer, GFX_CALL_STATE)                 \
  X(BindSampler, glBindSampler, GFX_CALL_STATE)                           \
  X(BindTexture, glBindTexture, GFX_CALL_STATE)                           \
  X(BindVertexArray, glBindVertexArray, GFX_CALL_STATE)                   \
  X(BlendEquation, glBlendEquation, GFX_CALL_STATE)                       \
  X(BlendFunc, glBlendFunc, GFX_CALL_STATE)                               \
  X(BlitFramebuffer, glBlitFramebuffer, GFX_CALL_PIXELS)                  \
  X(BufferData, glBufferData, GFX_CALL_DATA)                              \
  X(BufferSubData, glBufferSubData, GFX_CALL_DATA)                        \
  X(CheckFramebufferStatus, glCheckFramebufferStatus, GFX_CALL_OBJECT)    \
  X(Clear, glClear, GFX_CALL_PIXELS)                                      \
  X(ClearColor, glClearColor, GFX_CALL_STATE)                             \
  X(ClearDepth, glClearDepth, GFX_CALL_STATE)                             \
  X(ColorMask, glColorMask, GFX_CALL_STATE)                               \
  X(CompileShader, glCompileShader, GFX_CALL_OBJECT)                      \
  X(CreateProgram, glCreateProgram, GFX_CALL_OBJECT)                      \
  X(CreateShader, glCreateShader, GFX_CALL_OBJECT)                        \
  X(CullFace, glCullFace, GFX_CALL_STATE)                                 \
  X(DeleteBuffers, glDeleteBuffers, GFX_CALL_OBJECT)                      \
  X(DeleteFramebuffers, glDeleteFramebuffers, GFX_CALL_OBJECT)            \
  X(DeleteProgram, glDeleteProgram, GFX_CALL_OBJECT)                      \
  X(DeleteRenderbuffers, glDeleteRenderbuffers, GFX_CALL_OBJECT)          \
  X(DeleteSamplers, glDeleteSamplers, GFX_CALL_OBJECT)                    \
  X(DeleteShader, glDeleteShader, GFX_CALL_OBJECT)                        \
  X(DeleteTextures, glDeleteTextures, GFX_CALL_OBJECT)                    \
  X(DeleteVertexArrays, glDeleteVertexArrays, GFX_CALL_OBJECT)            \
  X(DepthFunc, glDepthFunc, GFX_CALL_STATE)                               \
  X(DepthMask, glDepthMask, GFX_CALL_STATE)                               \
  X(DepthRange, glDepthRange, GFX_CALL_STATE)                             \
  X(Disable, glDisable, GFX_CALL_STATE)                                   \
  X(DisableVertexAttribArray, glDisableVertexAttribArray, GFX_CALL_STATE) \
  X(DrawArrays, glDrawArrays, GFX_CALL_DRAW)                              \
  X(Enable, glEnable, GFX_CALL_STATE)                                     \
  X(EnableVertexAttribArray, glEnableVertexAttribArray, GFX_CALL_STATE)   \
  X(FramebufferRenderbuffer, glFramebufferRenderbuffer, GFX_CALL_OBJECT)  \
  X(FramebufferTexture2D, glFramebufferTexture2D, GFX_CALL_OBJECT)        \
  X(GenBuffers, glGenBuffers, GFX_CALL_OBJECT)                            \
  X(GenFramebuffers, glGenFramebuffers, GFX_CALL_OBJECT)                  \
  X(GenRenderbuffers, glGenRenderbuffers, GFX_CALL_OBJECT)                \
  X(GenSamplers, glGenSamplers, GFX_CALL_OBJECT)                          \
  X(GenTextures, glGenTextures, GFX_CALL_OBJECT)                          \
  X(GenVertexArrays, glGenVertexArrays, GFX_CALL_OBJECT)                  \
  X(GenerateMipmap, glGenerateMipmap, GFX_CALL_DATA)                      \
  X(GetError, glGetError, GFX_CALL_OBJECT)                                \
  X(GetProgramiv, glGetProgramiv, GFX_CALL_OBJECT)                        \
  X(GetShaderiv, glGetShaderiv, GFX_CALL_OBJECT)                          \
  X(GetUniformLocation, glGetUniformLocation, GFX_CALL_OBJECT)            \
  X(LinkProgram, glLinkProgram, GFX_CALL_OBJECT)                          \
  X(MapBufferRange, glMapBufferRange, GFX_CALL_DATA)                      \
  X(PixelStorei, glPixelStorei, GFX_CALL_STATE)                           \
  X(PolygonMode, glPolygonMode, GFX_CALL_STATE)                           \
  X(ReadPixels, glReadPixels, GFX_CALL_PIXELS)                            \
  X(RenderbufferStorage, glRenderbufferStorage, GFX_CALL_DATA)            \
  X(SamplerParameteri, glSamplerParameteri, GFX_CALL_STATE)               \
  X(Scissor, glScissor, GFX_CALL_STATE)                                   \
  X(ShaderSource, glShaderSource, GFX_CALL_OBJECT)                        \
  X(TexImage2D, glTexImage2D, GFX_CALL_DATA)                              \
  X(TexParameteri, glTexParameteri, GFX_CALL_STATE)                       \
  X(TexSubImage2D, glTexSubImage2D, GFX_CALL_DATA)                        \
  X(Uniform1f, glUniform1f, GFX_CALL_STATE)                               \
  X(Uniform1i, glUniform1i, GFX_CALL_STATE)                               \
  X(Uniform3f, glUniform3f, GFX_CALL_STATE)                               \
  X(Uniform4f, glUniform4f, GFX_CALL_STATE)                               \
  X(Uniform4i, glUniform4i, GFX_CALL_STATE)                               \
  X(Uniform4fv, glUniform4fv, GFX_CALL_STATE)                             \
  X(Uniform4iv, glUniform4iv, GFX_CALL_STATE)                             \
  X(UniformMatrix3fv, glUniformMatrix3fv, GFX_CALL_STATE)                 \
  X(UniformMatrix4fv, glUniformMatrix4fv, GFX_CALL_STATE)                 \
  X(UnmapBuffer, glUnmapBuffer, GFX_CALL_DATA)                            \
  X(UseProgram, glUseProgram, GFX_CALL_STATE)                             \
  X(VertexAttrib4f, glVertexAttrib4f, GFX_CALL_STATE)                     \
  X(VertexAttribPointer, glVertexAttribPointer, GFX_CALL_STATE)           \
  X(Viewport, glViewport, GFX_CALL_STATE)

// One pointer per row of the list, in row order. Both tables in GraphicsGl.cpp are filled by
// position from the same list, so moving a row moves the member and its initialisers together, and
// they cannot drift apart. Callers write gl.Clear(...) as they would call the function itself, and
// which table was copied in last decides whether the call is counted. The kind plays no part in
// the layout; it matters only to the counting wrappers, which use it as an index into the
// counters, so it must stay below GFX_CALL_KINDS.
struct GlTable {
// Takes the member's type from the driver function's own declaration, so no signature is written
// by hand and arguments are checked as in a direct call. The row for Clear becomes a member named
// Clear with the type of a pointer to glClear; the driver table then stores the address of glClear
// there, and the counting table stores a wrapper that adds one to the GFX_CALL_PIXELS count first.
// The leading :: looks the function up in the global namespace, where the GL header declares it.
#define GFX_GL_MEMBER(member, function, kind) decltype(&::function) member;
  // The helper macro ignores the kind but still has to accept it, since the list passes three
  // arguments for each row. Two rows with the same member name would fail to compile here. The
  // helper is undefined straight after use, so it does not leak into the files that include this
  // header, while the list itself stays defined for GraphicsGl.cpp.
  GFX_GL_FUNCTIONS(GFX_GL_MEMBER)
#undef GFX_GL_MEMBER
};

// The table the device calls through.
extern GlTable gl;

}  // namespace host
