# A lumpy sphere of triangles as Wavefront OBJ text, for the importer's tests:
# awk -v nlat=N -v nlon=M -v r=RADIUS -f sphere.awk gives 2 x nlon x (nlat - 1)
# triangles over nlat + 1 rings of nlon points (the poles' rings meet in one place).
BEGIN {
    pi = 3.14159265358979
    for (i = 0; i <= nlat; i++) {
        t = pi * i / nlat
        for (j = 0; j < nlon; j++) {
            p = 2 * pi * j / nlon
            k = r * (1 + 0.15 * sin(3 * t) * cos(5 * p))
            printf "v %.6f %.6f %.6f\n", k * sin(t) * cos(p), k * cos(t), k * sin(t) * sin(p)
        }
    }
    for (i = 0; i < nlat; i++)
        for (j = 0; j < nlon; j++) {
            a = i * nlon + j + 1
            b = i * nlon + (j + 1) % nlon + 1
            c = a + nlon
            d = b + nlon
            if (i > 0)
                print "f " a " " b " " d
            if (i < nlat - 1)
                print "f " a " " d " " c
        }
}
