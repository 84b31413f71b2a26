// Feeding a mesh to Assimp for its post-processing steps: the mesh goes in as a binary
// PLY file, which the importer reads with its points as they are (no joining of its own),
// so a step applied afterwards sees exactly the points the engine was given.
#pragma once

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// The positions (x, y, z per point) and triangles (three point indices each) as the
// bytes of a binary little-endian PLY file.
inline std::string bench_plyfile(const std::vector<float> &points,
                                 const std::vector<uint32_t> &triangles)
{
    const uint32_t nbpoint = (uint32_t)(points.size() / 3),
                   nbface = (uint32_t)(triangles.size() / 3);
    std::string s =
        "ply\nformat binary_little_endian 1.0\nelement vertex " + std::to_string(nbpoint) +
        "\nproperty float x\nproperty float y\nproperty float z\nelement face " +
        std::to_string(nbface) + "\nproperty list uchar int vertex_indices\nend_header\n";
    s.append((const char *)points.data(), points.size() * sizeof(float));
    for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
        s.push_back((char)3);
        s.append((const char *)&triangles[t], 3 * sizeof(uint32_t));
    }
    return s;
}

// Imports the file (the caller keeps this untimed) and stops the program unless the one
// mesh came in with all its points.
inline void bench_assimpimport(Assimp::Importer &importer, const std::string &file,
                               uint32_t nbpoint)
{
    const aiScene *scene = importer.ReadFileFromMemory(file.data(), file.size(), 0, "ply");
    if (!scene || scene->mNumMeshes != 1 || scene->mMeshes[0]->mNumVertices != nbpoint) {
        fprintf(stderr, "the importer did not keep the mesh's %u points\n", nbpoint);
        abort();
    }
}

// Runs the join-identical-vertices step on the imported scene and stops the program
// unless exactly the expected points are left.
inline void bench_assimpjoin(Assimp::Importer &importer, uint32_t expected)
{
    const aiScene *scene = importer.ApplyPostProcessing(aiProcess_JoinIdenticalVertices);
    if (!scene || scene->mNumMeshes != 1 || scene->mMeshes[0]->mNumVertices != expected) {
        fprintf(stderr, "joining kept %u points, not %u\n",
                scene && scene->mNumMeshes ? scene->mMeshes[0]->mNumVertices : 0u, expected);
        abort();
    }
}
