#version 330 core
uniform mat4 g_World; uniform highp vec4 g_Positionen[75], g_Scales[75];
layout(std140) uniform Shared { vec4 g_inBlock; };
uniform sampler2D g_Textur; uniform int g_count = 3;
/* uniform float hidden; */ // uniform float hidden2;
void main() {}
