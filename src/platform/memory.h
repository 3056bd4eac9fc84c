// How the program's threads share the memory they allocate.
#pragma once

namespace zumirel::platform {

// One memory pool for every thread. Pictures are decoded on worker threads and let go on
// the main one; with the C library's pool per thread, the workers' pools kept the pages
// such pictures had taken and the resident memory crept up as the pages were turned
// (about 3 MB more each time round the part's 23 pages). In one pool the freed blocks
// are taken again. The workers allocate a few large blocks a picture, so they seldom wait
// for each other. Called once at start, before any thread is made.
void useOneMemoryPool();

}  // namespace zumirel::platform
