// Where Bullet's memory comes from (private to the physics folder).
#pragma once

// Routes Bullet's allocations into the physics arena, once per process, before the first Bullet
// object is made. Builds with AddressSanitizer keep Bullet on the plain heap, where it can see it.
void UseBulletArena();
