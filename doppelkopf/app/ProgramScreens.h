#pragma once
// Hands every screen of the program to the application's screen installer.
// Called once by the program's entry before the application object is made;
// tests that want a bare application leave it out.

void registerProgramScreens();
