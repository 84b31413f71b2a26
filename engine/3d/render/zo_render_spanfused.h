// The body of the span fillers' fused rows, included by zo_render_span.cpp once for
// each function it defines: ZO_RENDER_FUSEDROWS names the function and ZO_RENDER_FUSEDFN
// gives it and its lambdas their instruction set, so a lane set's vectors pass only
// between functions of one instruction set.
// The flat and Gouraud fillers with the depth test folded into the fill: one pass over a
// row in groups of eight pixels, each group testing its depths, storing the passing ones
// and writing its passing pixels. The depths are the float sum pixel by pixel (taken in
// closed form over the stretches where the sum is an exact progression), and each pixel
// takes the dither column of the run of passing pixels it belongs to, as the query's runs
// give it: what the query and the run walk above write, byte for byte.
template <Family F, Blend B, class L> ZO_RENDER_FUSEDFN static inline void ZO_RENDER_FUSEDROWS()
{
    typedef typename L::vi vi;
    typedef typename L::vu vu;
    typedef typename L::vf vf;
    typedef typename L::vh vh;
    static_assert(F == FLAT || F == GOUR, "untextured families");
    constexpr bool write = B == PLAIN, reads = B != PLAIN, gouraud = F == GOUR;
    constexpr int32_t LANES = L::n;
    const zo_trenderpolygon *p = ptr_trenderpolygon;
    const zo_trendersoft *s = ptr_trendersoft;
    uint16_t *screen = zo_render_softscreen();
    const zo_trenderspanrow *table = (const zo_trenderspanrow *)ptr_teng3d->spanbuffer;
    if (!screen || !table || !s->zbuffer || p->firstrow >= p->endrow)
        return;
    const vi flat0 = L::splat(zo_sys_ftoi(p->first[3])), flat1 = L::splat(zo_sys_ftoi(p->first[4])),
             flat2 = L::splat(zo_sys_ftoi(p->first[5])), alpha = L::splat(p->alpha);
    const int32_t first = p->firstrow < 0 ? 0 : p->firstrow;
    const int32_t end = p->endrow > s->sizey ? s->sizey : p->endrow;
    const int32_t lastrow = end > s->nbedgerow ? s->nbedgerow : end;
    const vf lanesf = __builtin_convertvector(L::ramp(), vf);
    // the dither of a group whose first pixel has column c on a row of dither row r:
    // dithers[r][0][c] for red and blue, dithers[r][1][c] for green
    static const auto dithertable = []() ZO_RENDER_FUSEDFN {
        struct Table {
            vi v[4][2][4];
        } t;
        for (int32_t r = 0; r < 4; r++)
            for (int32_t k = 0; k < 2; k++)
                for (int32_t c = 0; c < 4; c++)
                    for (int32_t j = 0; j < LANES; j++)
                        t.v[r][k][c][j] = zo_render_ditheringmatrix[k][r][(c + j) & 3];
        return t;
    }();
    const vi(*dithers)[2][4] = dithertable.v;
    // the pixels of a group with the colours of its lanes and dither di0, di1, over
    // the pixels old (read when the blend or a partial pass needs them); the clamp is
    // left out (clamped false) only where every channel is known to lie in 0 .. 255
    const auto shade = [&](auto clamped, vi I0, vi I1, vi I2, vi di0, vi di1,
                           vh old) ZO_RENDER_FUSEDFN {
        vi S0, S1, S2;
        if constexpr (gouraud) {
            S0 = I0;
            S1 = I1;
            S2 = I2;
        } else {
            S0 = flat0;
            S1 = flat1;
            S2 = flat2;
        }
        vi red, green, blue;
        blendchannels<B, reads, vu>(S0, S1, S2, alpha, di0, di1, old, red, green, blue);
        if constexpr (decltype(clamped)::value)
            return L::packclamped(red, green, blue);
        else
            return L::pack(red, green, blue);
    };
    // the flat plain filler's pixels of a group, for each dither row and column, made
    // when a row of that dither row is first drawn
    vh flatpixels[4][4];
    uint32_t flatready = 0;
    for (int32_t y = first; y < lastrow; y++) {
        const zo_trenderspanrow *row = table + y;
        int32_t xl, xr;
        const int32_t l = rowends(row, xl, xr), r = 1 - l;
        if (xr - 1 < xl)
            continue;
        const float wl = row->w[l], wr = row->w[r];
        // the depth walk of the span query over xl .. xr - 1; pixels off the row pass
        // nothing, the depth still advances across them. With Gouraud colours the
        // depth's divisions share vectors with the colours' (lane 3 after the channels):
        // each lane is the same single division
        const int32_t count = xr - xl + 1;
        f4 leftend = {}, rightend = {}, gradient = {};
        if constexpr (gouraud) {
            leftend = f4{row->color[0][l], row->color[1][l], row->color[2][l], 512.0f} / wl;
            rightend = f4{row->color[0][r], row->color[1][r], row->color[2][r], 512.0f} / wr;
            const float n = (float)count;
            gradient = (rightend - leftend) / f4{n, n, n, (float)(xr - xl)};
        } else {
            leftend[3] = 512.0f / wl;
            gradient[3] = (512.0f / wr - leftend[3]) / (float)(xr - xl);
        }
        const float dstart = leftend[3];
        const float step = gradient[3];
        float d = dstart;
        int32_t x = xl;
        for (; x < 0 && x < xr; x++)
            d += step;
        const int32_t last = xr - 1 >= s->sizex ? s->sizex - 1 : xr - 1;
        if (x > last)
            continue;
        vu colour0 = {}, colour1 = {}, colour2 = {}, cstep0 = {}, cstep1 = {}, cstep2 = {};
        bool inrange = false;
        uint32_t kstep[3] = {};
        if constexpr (gouraud) {
            const u4 ks = (u4)ftoi4(gradient);
            const u4 ku = (u4)ftoi4(leftend) + ks * (uint32_t)(x - xl);
            uint32_t k[3];
            for (int32_t c = 0; c < 3; c++) {
                kstep[c] = ks[c];
                k[c] = ku[c];
            }
            colour0 = L::splatu(k[0]) + (vu)L::ramp() * kstep[0];
            colour1 = L::splatu(k[1]) + (vu)L::ramp() * kstep[1];
            colour2 = L::splatu(k[2]) + (vu)L::ramp() * kstep[2];
            cstep0 = L::splatu((uint32_t)LANES * kstep[0]);
            cstep1 = L::splatu((uint32_t)LANES * kstep[1]);
            cstep2 = L::splatu((uint32_t)LANES * kstep[2]);
            // the plain filler's channels from the first pixel to the last, and so every
            // one between, lie in 0 .. 248: with any dither they need no clamp
            inrange = !reads;
            for (int32_t c = 0; c < 3; c++) {
                const int64_t from = (int64_t)(int32_t)k[c],
                              to = from + (int64_t)(int32_t)kstep[c] * (last - x);
                inrange = inrange && from >= 0 && to >= 0 && from < 249 * 65536 && to < 249 * 65536;
            }
        }
        const int32_t dy = y & 3;
        const int32_t *drb = zo_render_ditheringmatrix[0][dy],
                      *dg = zo_render_ditheringmatrix[1][dy];
        const vi *dither0 = dithers[dy][0], *dither1 = dithers[dy][1];
        const vh *flatpixel = flatpixels[dy];
        if (F == FLAT && B == PLAIN && !(flatready >> dy & 1)) {
            for (int32_t c = 0; c < 4; c++)
                flatpixels[dy][c] =
                    shade(std::true_type{}, flat0, flat1, flat2, dither0[c], dither1[c], vh{});
            flatready |= 1u << dy;
        }
        uint16_t *line = screen + (size_t)y * s->sizex;
        uint32_t *zrow = s->zbuffer + (size_t)y * s->sizex;
        bool open = false;    // the pixel before the group passed
        int32_t runstart = 0; // the first pixel of the open run
        // a stretch in closed form: pixel j of it has depth base + j x delta; done of its
        // avail pixels are taken (avail is whole groups, or the rest of the row)
        int32_t avail = 0, done = 0;
        float base = 0.0f, delta = 0.0f;
        int32_t gx = x;
        while (gx <= last) {
            if (done == avail) {
                if (avail > 0)
                    d = base + (float)avail * delta;
                avail = done = 0;
                const int32_t left = last - gx + 1;
                const int32_t k =
                    left >= 2 * LANES ? zo_render_depthprogression(d, step, left, &delta) : 0;
                if (k >= LANES) {
                    avail = k >= left ? left : k & ~(LANES - 1);
                    base = d;
                }
            }
            const int32_t room = avail - done < last - gx + 1 ? avail - done : last - gx + 1;
            if (room >= LANES && (!L::masked || (uintptr_t)(zrow + gx) / 4 % LANES == 0)) {
                // whole groups of the stretch while every pixel passes: the depths step
                // by whole groups exactly (every sum lies on the stretch's grid)
                const int32_t groups = room / LANES;
                vf at = L::splatf(base) + (L::splatf((float)done) + lanesf) * L::splatf(delta);
                const vf by = L::splatf((float)LANES * delta);
                // every group here takes the dither column of the first: the groups lie
                // LANES (a multiple of 4) apart and only the first can open a run
                const int32_t c = ((open ? runstart : gx) + gx) & 3;
                const vi di0 = dither0[c], di1 = dither1[c];
                const auto passing = [&](auto clamped) ZO_RENDER_FUSEDFN {
                    // with channel plus dither in 0 .. 255 at every pixel of the row, the
                    // dither is added to the colours in 16.16 and the pixel's fields are bit
                    // ranges of the sums
                    constexpr bool fields = gouraud && !reads && !decltype(clamped)::value;
                    const vu d0 = fields ? (vu)di0 << 16 : vu{}, d1 = fields ? (vu)di1 << 16 : vu{};
                    vu s0 = colour0 + d0, s1 = colour1 + d1, s2 = colour2 + d0;
                    int32_t g = 0;
                    for (; g < groups; g++) {
                        const vu depth = (vu) __builtin_convertvector(at, vi);
                        const vu z = L::loadu(zrow + gx);
                        if (L::passbits(depth, z) != (1u << LANES) - 1)
                            break;
                        if (!open)
                            runstart = gx;
                        open = true;
                        if (write)
                            L::storeu(zrow + gx, depth);
                        vh pixel;
                        if constexpr (fields) {
                            pixel = __builtin_convertvector(
                                ((s0 >> 8) & 0xF800) | ((s1 >> 13) & 0x07E0) | (s2 >> 19), vh);
                        } else if constexpr (F == FLAT && B == PLAIN) {
                            pixel = flatpixel[c];
                        } else {
                            const vh old = reads ? L::loadh(line + gx) : vh{};
                            pixel = shade(clamped, (vi)s0 >> 16, (vi)s1 >> 16, (vi)s2 >> 16, di0,
                                          di1, old);
                        }
                        L::storeh(line + gx, pixel);
                        if constexpr (gouraud) {
                            s0 += cstep0;
                            s1 += cstep1;
                            s2 += cstep2;
                        }
                        at += by;
                        gx += LANES;
                        done += LANES;
                    }
                    colour0 = s0 - d0;
                    colour1 = s1 - d1;
                    colour2 = s2 - d0;
                    return g;
                };
                const int32_t g = inrange ? passing(std::false_type{}) : passing(std::true_type{});
                if (g == groups)
                    continue;
                // the group at gx does not wholly pass: taken below
            }
            // the group at gx: LANES pixels, fewer at the row's end or a stretch's end, and
            // with masked lanes no further than the z-buffer's next 64-byte line, so the
            // groups after it read and write whole lines
            int32_t m = last - gx + 1 < LANES ? last - gx + 1 : LANES;
            if (done < avail && avail - done < m)
                m = avail - done;
            if constexpr (L::masked) {
                const int32_t head = LANES - (int32_t)((uintptr_t)(zrow + gx) / 4 % LANES);
                m = head < m ? head : m;
            }
            const bool whole = m == LANES;
            const uint32_t full = (1u << m) - 1;
            vu depth;
            if (done < avail) {
                depth = (vu) __builtin_convertvector(
                    L::splatf(base) + (L::splatf((float)done) + lanesf) * L::splatf(delta), vi);
                done += m;
            } else {
                uint32_t each[LANES] = {};
                for (int32_t j = 0; j < m; j++, d += step)
                    each[j] = zo_sys_ftou(d);
                depth = L::loadu(each);
            }
            vu z;
            uint32_t mask;
            vi passed = {};
            if constexpr (L::masked) {
                z = L::loadumask(zrow + gx, full);
                mask = L::passbits(depth, z) & full;
                if (write && mask)
                    L::storeumask(zrow + gx, depth, mask);
            } else {
                if (whole) {
                    z = L::loadu(zrow + gx);
                } else {
                    uint32_t part[LANES] = {};
                    for (int32_t j = 0; j < m; j++)
                        part[j] = zrow[gx + j];
                    z = L::loadu(part);
                }
                passed = depth <= z;
                mask = L::bits(passed) & full;
                if (write && mask) {
                    const vu kept = depth < z ? depth : z; // the passing depth or z
                    if (whole) {
                        L::storeu(zrow + gx, kept);
                    } else {
                        uint32_t part[LANES];
                        L::storeu(part, kept);
                        for (int32_t j = 0; j < m; j++)
                            zrow[gx + j] = part[j];
                    }
                }
            }
            const vi I0 = (vi)colour0 >> 16, I1 = (vi)colour1 >> 16, I2 = (vi)colour2 >> 16;
            if constexpr (gouraud) {
                if (whole) {
                    colour0 += cstep0;
                    colour1 += cstep1;
                    colour2 += cstep2;
                } else {
                    colour0 += L::splatu((uint32_t)m * kstep[0]);
                    colour1 += L::splatu((uint32_t)m * kstep[1]);
                    colour2 += L::splatu((uint32_t)m * kstep[2]);
                }
            }
            if (mask == 0) {
                open = false;
                gx += m;
                continue;
            }
            vi di0, di1;
            if (mask == full) {
                if (!open)
                    runstart = gx;
                open = true;
                const int32_t c = (runstart + gx) & 3;
                di0 = dither0[c];
                di1 = dither1[c];
            } else {
                int32_t e0[LANES] = {}, e1[LANES] = {};
                for (int32_t j = 0; j < m; j++) {
                    if (!(mask >> j & 1)) {
                        open = false;
                        continue;
                    }
                    if (!open)
                        runstart = gx + j;
                    open = true;
                    const int32_t c = (runstart + gx + j) & 3;
                    e0[j] = drb[c];
                    e1[j] = dg[c];
                }
                std::memcpy(&di0, e0, sizeof di0);
                std::memcpy(&di1, e1, sizeof di1);
            }
            uint16_t *out = line + gx;
            if constexpr (L::masked) {
                const vh old = reads ? L::loadhmask(out, full) : vh{};
                const vh pixel = inrange ? shade(std::false_type{}, I0, I1, I2, di0, di1, old)
                                         : shade(std::true_type{}, I0, I1, I2, di0, di1, old);
                L::storehmask(out, pixel, mask);
            } else {
                vh old = {};
                if (reads || mask != full) {
                    if (whole) {
                        old = L::loadh(out);
                    } else {
                        uint16_t part[LANES] = {};
                        for (int32_t j = 0; j < m; j++)
                            part[j] = out[j];
                        old = L::loadh(part);
                    }
                }
                vh pixel = shade(std::true_type{}, I0, I1, I2, di0, di1, old);
                if (mask != full)
                    pixel = __builtin_convertvector(passed, vh) ? pixel : old;
                if (whole) {
                    L::storeh(out, pixel);
                } else {
                    uint16_t part[LANES];
                    L::storeh(part, pixel);
                    for (int32_t j = 0; j < m; j++)
                        out[j] = part[j];
                }
            }
            gx += m;
        }
    }
}

#undef ZO_RENDER_FUSEDROWS
#undef ZO_RENDER_FUSEDFN
