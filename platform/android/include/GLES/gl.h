/* The OpenGL ES 1 calls the composer makes. Each call is recorded (see EGL/egl_record.h). */
#pragma once
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef unsigned int GLenum;
typedef int GLint;
typedef int GLsizei;
typedef void GLvoid;
typedef unsigned char GLubyte;

#define GL_NO_ERROR 0
#define GL_INVALID_ENUM 0x0500
#define GL_INVALID_VALUE 0x0501
#define GL_UNSIGNED_BYTE 0x1401
#define GL_RGBA 0x1908

/* With GL_RGBA and GL_UNSIGNED_BYTE writes width x height pixels of the clear colour (opaque
 * black unless set); other formats set GL_INVALID_ENUM, negative sizes GL_INVALID_VALUE. */
void glReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type,
                  GLvoid* pixels);
void glFinish(void);
GLenum glGetError(void);

#ifdef __cplusplus
}
#endif
