#pragma once
// The upper halves of the AVX registers. Our code is built for the x86-64
// baseline (legacy SSE encoding); libraries we call are not: Qt's raster
// drawing and the maths library's AVX/FMA variants leave the upper state
// "dirty" when they return. While it is dirty, every legacy SSE instruction
// on many Intel processors pays a transition or merge penalty — a loop of
// cosines runs about twelve times slower, and so does the chart's drawing
// logic. VZEROUPPER puts the state back to clean; we execute it wherever
// control comes back from such code into ours (the start of a repaint, after
// each call into the painter, before each event and at the cycle tick).
namespace zib {

// VZEROUPPER on a processor (and operating system) with AVX; nothing
// elsewhere. A few cycles: cheap enough to call after every drawing call.
void ClearUpperVectorState();

// Whether the processor reports the upper AVX state in use (XGETBV with
// ECX = 1, the XINUSE bitmap): 1 dirty, 0 clean, -1 when the processor
// cannot tell.
int UpperVectorStateInUse();

}  // namespace zib
