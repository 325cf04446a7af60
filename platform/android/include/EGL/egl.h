/* The EGL calls the composer makes. Each call is recorded (see EGL/egl_record.h). */
#pragma once
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef void* EGLDisplay;
typedef void* EGLSurface;
typedef void* EGLContext;
typedef unsigned int EGLBoolean;
typedef int32_t EGLint;

#define EGL_FALSE 0
#define EGL_TRUE 1
#define EGL_NO_DISPLAY ((EGLDisplay)0)
#define EGL_NO_SURFACE ((EGLSurface)0)
#define EGL_SUCCESS 0x3000
#define EGL_BAD_DISPLAY 0x3008
#define EGL_BAD_SURFACE 0x300D

/* EGL_FALSE with EGL_BAD_DISPLAY / EGL_BAD_SURFACE for a null display or surface, or when a
 * failure was requested; else EGL_TRUE. */
EGLBoolean eglSwapBuffers(EGLDisplay dpy, EGLSurface surface);
EGLint eglGetError(void);

#ifdef __cplusplus
}
#endif
