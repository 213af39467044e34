/*
 * Lists the OpenGL entry points once as an X-macro and expands it twice: here to declare a null
 * function-pointer member for each, and in load to fetch each from the context. Adding an entry to
 * the list gives both the member and its loading, so the two cannot drift apart. Code calls
 * through the struct, as gl.Clear(...), and must call load with the window's context current
 * before using any member.
 */
#pragma once
// The OpenGL 3.3 core entry points the renderer uses, loaded at run time from
// the window's context (no loader library).
#include <GL/glcorearb.h>

// Each X(type, name) pairs a glcorearb.h pointer type with the function's name minus its "gl"
// prefix; the list order only decides which missing name load reports first.
#define VGL_FUNCTIONS(X)                                                                                     \
  X(PFNGLGETSTRINGPROC, GetString)                                                                           \
  X(PFNGLGETINTEGERVPROC, GetIntegerv)                                                                       \
  X(PFNGLGETERRORPROC, GetError)                                                                             \
  X(PFNGLVIEWPORTPROC, Viewport)                                                                             \
  X(PFNGLSCISSORPROC, Scissor)                                                                               \
  X(PFNGLENABLEPROC, Enable)                                                                                 \
  X(PFNGLDISABLEPROC, Disable)                                                                               \
  X(PFNGLBLENDFUNCPROC, BlendFunc)                                                                           \
  X(PFNGLDEPTHMASKPROC, DepthMask)                                                                           \
  X(PFNGLDEPTHFUNCPROC, DepthFunc)                                                                           \
  X(PFNGLCULLFACEPROC, CullFace)                                                                             \
  X(PFNGLFRONTFACEPROC, FrontFace)                                                                           \
  X(PFNGLCLEARCOLORPROC, ClearColor)                                                                         \
  X(PFNGLCLEARDEPTHPROC, ClearDepth)                                                                         \
  X(PFNGLCLEARPROC, Clear)                                                                                   \
  X(PFNGLDRAWARRAYSPROC, DrawArrays)                                                                         \
  X(PFNGLDRAWELEMENTSPROC, DrawElements)                                                                     \
  X(PFNGLREADPIXELSPROC, ReadPixels)                                                                         \
  X(PFNGLPIXELSTOREIPROC, PixelStorei)                                                                       \
  X(PFNGLGENTEXTURESPROC, GenTextures)                                                                       \
  X(PFNGLDELETETEXTURESPROC, DeleteTextures)                                                                 \
  X(PFNGLBINDTEXTUREPROC, BindTexture)                                                                       \
  X(PFNGLTEXIMAGE2DPROC, TexImage2D)                                                                         \
  X(PFNGLTEXPARAMETERIPROC, TexParameteri)                                                                   \
  X(PFNGLTEXPARAMETERFPROC, TexParameterf)                                                                   \
  X(PFNGLACTIVETEXTUREPROC, ActiveTexture)                                                                   \
  X(PFNGLGENERATEMIPMAPPROC, GenerateMipmap)                                                                 \
  X(PFNGLGENBUFFERSPROC, GenBuffers)                                                                         \
  X(PFNGLDELETEBUFFERSPROC, DeleteBuffers)                                                                   \
  X(PFNGLBINDBUFFERPROC, BindBuffer)                                                                         \
  X(PFNGLBUFFERDATAPROC, BufferData)                                                                         \
  X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays)                                                               \
  X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays)                                                         \
  X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray)                                                               \
  X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray)                                               \
  X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer)                                                       \
  X(PFNGLCREATESHADERPROC, CreateShader)                                                                     \
  X(PFNGLSHADERSOURCEPROC, ShaderSource)                                                                     \
  X(PFNGLCOMPILESHADERPROC, CompileShader)                                                                   \
  X(PFNGLGETSHADERIVPROC, GetShaderiv)                                                                       \
  X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog)                                                             \
  X(PFNGLDELETESHADERPROC, DeleteShader)                                                                     \
  X(PFNGLCREATEPROGRAMPROC, CreateProgram)                                                                   \
  X(PFNGLATTACHSHADERPROC, AttachShader)                                                                     \
  X(PFNGLBINDATTRIBLOCATIONPROC, BindAttribLocation)                                                         \
  X(PFNGLLINKPROGRAMPROC, LinkProgram)                                                                       \
  X(PFNGLGETPROGRAMIVPROC, GetProgramiv)                                                                     \
  X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog)                                                           \
  X(PFNGLDELETEPROGRAMPROC, DeleteProgram)                                                                   \
  X(PFNGLUSEPROGRAMPROC, UseProgram)                                                                         \
  X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation)                                                         \
  X(PFNGLUNIFORM1IPROC, Uniform1i)                                                                           \
  X(PFNGLUNIFORM1FPROC, Uniform1f)                                                                           \
  X(PFNGLUNIFORM2FPROC, Uniform2f)                                                                           \
  X(PFNGLUNIFORM3FPROC, Uniform3f)                                                                           \
  X(PFNGLUNIFORM4FPROC, Uniform4f)                                                                           \
  X(PFNGLUNIFORMMATRIX3FVPROC, UniformMatrix3fv)                                                             \
  X(PFNGLUNIFORMMATRIX4FVPROC, UniformMatrix4fv)                                                             \
  X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers)                                                               \
  X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers)                                                         \
  X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer)                                                               \
  X(PFNGLFRAMEBUFFERTEXTURE2DPROC, FramebufferTexture2D)                                                     \
  X(PFNGLGENRENDERBUFFERSPROC, GenRenderbuffers)                                                             \
  X(PFNGLDELETERENDERBUFFERSPROC, DeleteRenderbuffers)                                                       \
  X(PFNGLBINDRENDERBUFFERPROC, BindRenderbuffer)                                                             \
  X(PFNGLRENDERBUFFERSTORAGEPROC, RenderbufferStorage)                                                       \
  X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, FramebufferRenderbuffer)                                               \
  X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus)                                                 \
  X(PFNGLBLITFRAMEBUFFERPROC, BlitFramebuffer)                                                               \
  X(PFNGLPOLYGONOFFSETPROC, PolygonOffset)                                                                   \
  X(PFNGLUNIFORM1FVPROC, Uniform1fv)                                                                         \
  X(PFNGLUNIFORM3FVPROC, Uniform3fv)                                                                         \
  X(PFNGLUNIFORM4FVPROC, Uniform4fv)                                                                         \
  X(PFNGLTEXSUBIMAGE2DPROC, TexSubImage2D)                                                                   \
  X(PFNGLGETSTRINGIPROC, GetStringi)                                                                         \
  X(PFNGLGENQUERIESPROC, GenQueries)                                                                         \
  X(PFNGLDELETEQUERIESPROC, DeleteQueries)                                                                   \
  X(PFNGLBEGINQUERYPROC, BeginQuery)                                                                         \
  X(PFNGLENDQUERYPROC, EndQuery)                                                                             \
  X(PFNGLGETQUERYOBJECTUI64VPROC, GetQueryObjectui64v)

// One pointer per entry point, named without the "gl" prefix (gl.Clear(...)).
struct VGLFunctions {
// Members start null, so after a failed load every entry point the loader did not find stays null
// while the others are set.
#define VGL_DECLARE(type, name) type name = nullptr;
  VGL_FUNCTIONS(VGL_DECLARE)
#undef VGL_DECLARE

  using ProcLoader = void* (*)(const char* name, void* user);
  // Loads every entry point; false with the first missing name.
  bool load(ProcLoader loader, void* user, const char*& missing);
};
