// The statement translator: decides whether a line is a statement, turns assignments,
// calls and the call forms of for, case, while and elseif into assembly lines, tidies
// them with a small peephole pass and pushes them to be assembled next.
#include "engine/script/compiler/zo_vubcompiler.h"

#include <cmath>
#include <cstring>

#include "engine/data/zo_str.h"
#include "engine/data/zo_stringarray.h"
#include "engine/data/zo_vubline.h"

// Translates script statements into simpler lines and pushes them back to the compiler.
// zo_vub_lexical and zo_vub_lexicalfield are the entries: they first rewrite method calls in the
// line, then leave it alone unless it looks like a statement. The call forms of for and case build
// their own lines, while other statements go through zo_vub_lexicalprocess and then the peephole
// rewrites. Label numbers and the loop, select and if stacks are shared through
// ptr_tvubcompilestate with the keyword handlers, so both sides must agree on what each label
// offset means.
enum { CT_MAXSYMBOL = 512 };

static int32_t ct_equal(const char *a, const char *b)
{
    return zo_vub_compilesame(a, b);
}

static int32_t ct_isdigit(int32_t c)
{
    return c >= '0' && c <= '9';
}

static void ct_labelline(zo_tvubcompilelines *list, const char *head, int32_t n)
{
    char line[ZO_VUB_NAMESIZE];
    zo_vub_compilecopy(line, head);
    zo_str_appenddec(line, n);
    zo_vub_compilelinesadd(list, line);
}

// A statement has "(" or ")" among its first 512 symbols, or "=" as symbol 1 or 2.
static int32_t ct_isstatement(const char *line)
{
    // symbols are made of the line's characters: without any of these three, no symbol
    // is one of them (most lines, the assembly lines the translators push among them)
    if (!line[std::strcspn(line, "()=")])
        return 0;
    // Symbols count from 0, so "x=1" matches at symbol 1 and "x+=1" at symbol 2. An "=" further
    // along does not make a statement, and neither does a bracket beyond the symbol limit.
    int32_t pos = 0;
    for (int32_t n = 0; n < CT_MAXSYMBOL; n++) {
        int32_t kind = zo_vub_lexicalskipsymbol(line, &pos);
        if (kind < 0)
            return 0;
        if (kind == '(' || kind == ')')
            return 1;
        if ((n == 1 || n == 2) && kind == '=')
            return 1;
    }
    return 0;
}

// The argument items of a line in call form ("for(a,b,...)"): 0, -1 without a group.
static int32_t ct_arguments(const char *line, zo_tvubcompilelines *args)
{
    // The first expression of the line comes back with its bracket group wrapped in braces, and
    // the text must end with that group; anything after it makes the line invalid.
    char item[ZO_VUB_NAMESIZE], group[ZO_VUB_NAMESIZE];
    if (zo_vub_lexicalgetexpression(item, line, 0) < 0)
        return -1;
    const char *open = std::strstr(item, "{(");
    size_t size = std::strlen(item);
    if (!open || size < 2 || std::strcmp(item + size - 2, ")}"))
        return -1;
    // Cuts out the group with its round brackets but without the braces. For "for{(a,b)}" the size
    // is 10 and open is at 3, so five characters from position 4 are taken: "(a,b)".
    zo_str_middle(group, open + 1, 0, (int32_t)(item + size - 1 - (open + 1)));
    for (int32_t n = 0;; n++) {
        if (zo_vub_lexicalgetexpression(item, group, n) < 0)
            break;
        // Arguments sit at the even positions and the separators between them at the odd ones, so
        // five arguments come from positions 0, 2, 4, 6 and 8. An empty argument is still added,
        // which is why ct_case tests for one.
        if (n % 2 == 0)
            zo_vub_compilelinesadd(args, item);
    }
    return 0;
}

// for(variable, start, comparison, limit, step): the body runs while the comparison holds.
static int32_t ct_for(char *line)
{
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    zo_tvubcompilelines args = {};
    // A count other than five is refused before anything is pushed or a label number is taken, so
    // a bad line leaves the loop stack as it was.
    if (ct_arguments(line, &args) < 0 || args.nbline != 5) {
        zo_vub_compilelinesfree(&args);
        zo_vub_compileerror("Error: 'for', invalid argument", st->linecounter, line);
        return 0;
    }
    // Uses the same four labels as the keyword form: step at l, test at l + 1, exit at l + 2,
    // continue at l + 3. next, break and continue therefore work on both without knowing which
    // form opened the loop.
    int32_t l = st->labelcounter;
    zo_tvubcompilelines list = {};
    char text[ZO_VUB_NAMESIZE];
    // Start and step are written as assignments, not as mov and add, so they come back through
    // this translator and may be whole expressions. The step and the limit are worked out again in
    // each round.
    zo_vub_compilecopy(text, args.line[0]);
    zo_vub_compileappend(text, "=");
    zo_vub_compileappend(text, args.line[1]);
    zo_vub_compilelinesadd(&list, text);
    ct_labelline(&list, "goto const::label@", l + 1);
    ct_labelline(&list, "label label@", l);
    zo_vub_compilecopy(text, args.line[0]);
    zo_vub_compileappend(text, "+=");
    zo_vub_compileappend(text, args.line[4]);
    zo_vub_compilelinesadd(&list, text);
    ct_labelline(&list, "label label@", l + 1);
    zo_vub_compilecopy(text, "if(");
    for (int32_t k = 0; k < 3; k++) {
        zo_vub_compileappend(text, args.line[k == 0 ? 0 : k + 1]);
        zo_vub_compileappend(text, k < 2 ? "," : ")");
    }
    zo_vub_compilelinesadd(&list, text);
    // The exit jump is in the else branch, the reverse of the keyword form. "for(i,0,<,10,1)" runs
    // its body with i from 0 to 9.
    zo_vub_compilelinesadd(&list, "else");
    ct_labelline(&list, "goto const::label@", l + 2);
    zo_vub_compilelinesadd(&list, "endif");
    zo_vub_compilelinespush(&list);
    zo_vub_compilelinesfree(&list);
    zo_vub_compilelinesfree(&args);
    zo_vub_compilepushloop(&st->nbfor, &st->forstack, l);
    st->labelcounter += 4;
    // -1 tells the caller that the line is fully dealt with, while the error path above answers 0.
    return -1;
}

static int32_t ct_case(char *line)
{
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    zo_tvubcompilelines args = {};
    if (ct_arguments(line, &args) < 0 || args.nbline != 1 || !args.line[0][0]) {
        zo_vub_compilelinesfree(&args);
        zo_vub_compileerror("Error: 'case', invalid argument", st->linecounter, line);
        return 0;
    }
    // The value points into args, so the list is freed only after the call. It is passed
    // unexpanded and ends up in a bracketed if line, which is translated in turn, so it may be an
    // expression.
    int32_t r = zo_vub_compileselectcase(args.line[0], line, st->linecounter);
    zo_vub_compilelinesfree(&args);
    return r ? -1 : 0;
}

static int32_t ct_iselseif(const char *keyword)
{
    if (ct_equal(keyword, "elseif"))
        return 1;
    // Accepts "elseif2" to "elseif8" as well. The size is tested before keyword[6] is read, so a
    // shorter word is not read past its end.
    char head[ZO_VUB_NAMESIZE];
    zo_str_middle(head, keyword, 0, 6);
    return zo_str_getsize(keyword) == 7 && ct_equal(head, "elseif") && keyword[6] >= '2' &&
           keyword[6] <= '8';
}

// ---------------------------------------------------------------------------
// Peephole pass

struct ct_parsed {
    char instr[ZO_VUB_NAMESIZE];
    char a[ZO_VUB_NAMESIZE]; // as written
    char b[ZO_VUB_NAMESIZE];
    char xa[ZO_VUB_NAMESIZE]; // expanded, once a rewrite needs them (ct_expand)
    char xb[ZO_VUB_NAMESIZE];
    // Operand count, or -1 when a separator is not the expected one; the rewrites ask for exactly
    // 2.
    int32_t nb;
    bool expanded;
};

static void ct_parse(zo_tvub *script, const char *line, ct_parsed *p)
{
    zo_tvubfields fields;
    zo_vub_fieldsstart(&fields, line);
    int32_t r[3];
    // Each result is the separator in front of the field, possibly with the quoted flag, or
    // negative when there is no such field.
    r[0] = zo_vub_nextfield(&fields, p->instr);
    r[1] = zo_vub_nextfield(&fields, p->a);
    r[2] = zo_vub_nextfield(&fields, p->b);
    // the operand count as zo_vub_compilegetnbparaminstruction answers it, read on
    // in the same pass
    p->nb = 0;
    char rest[ZO_STR_SIZE];
    for (int32_t k = 1; r[0] >= 0 && k <= ZO_VUBCOMPILER_MAXOPERAND; k++) {
        int32_t rk = k <= 2 ? r[k] : zo_vub_nextfield(&fields, rest);
        if (rk < 0)
            break;
        // The first operand must follow a space and later ones a comma. "mov x,5" gives 2, while
        // "mov x 5" gives -1. Operands after the second are read only to be counted.
        if ((rk & ~ZO_VUBLINE_QUOTED) != (k == 1 ? ' ' : ',')) {
            p->nb = -1;
            break;
        }
        p->nb = k;
    }
    // The instruction is expanded at once because the rewrites are chosen by it; the operands wait
    // for ct_expand.
    zo_vub_compilecheckalldefine(script, p->instr);
    p->expanded = false;
}

// The operands expanded. Only the pairs a rewrite looks at need them: every line kept
// is expanded again when it is assembled.
static void ct_expand(zo_tvub *script, ct_parsed *p)
{
    if (p->expanded)
        return;
    // Expands copies, so a and b keep the written text from which a rewritten line is built.
    zo_vub_compilecopy(p->xa, p->a);
    zo_vub_compilecopy(p->xb, p->b);
    zo_vub_compilecheckalldefine(script, p->xa);
    zo_vub_compilecheckalldefine(script, p->xb);
    p->expanded = true;
}

static int32_t ct_ismergeable(const char *instr)
{
    // Two-operand instructions whose second operand is the source, which can therefore be replaced
    // by whatever was moved into it.
    static const char *const names[] = {"mov", "or",  "and", "xor", "add", "sub",
                                        "mul", "div", "mod", "sal", "sar"};
    for (const char *n : names)
        if (ct_equal(instr, n))
            return 1;
    return 0;
}

static void ct_remove(zo_tvubcompilelines *list, int32_t i)
{
    // Copies the text of the later lines down one place; the last line then falls outside the
    // count.
    for (int32_t k = i; k + 1 < list->nbline; k++)
        zo_vub_compilecopy(list->line[k], list->line[k + 1]);
    list->nbline--;
}

static void ct_set(char *line, const char *instr, const char *a, const char *b)
{
    zo_vub_compilecopy(line, instr);
    zo_vub_compileappend(line, " ");
    zo_vub_compileappend(line, a);
    zo_vub_compileappend(line, ",");
    zo_vub_compileappend(line, b);
}

// One rewrite; 1 when the list changed. A call statement's unused result move is
// dropped, but never the move of an assignment into the register its author named.
// Pairs are tried from line *from on: the pairs before it were tried and are unchanged,
// so they still do not match. A rewrite leaves *from at the first pair it touched.
static int32_t ct_peepholeonce(zo_tvub *script, zo_tvubcompilelines *list, int32_t assignment,
                               int32_t *from)
{
    ct_parsed one, two;
    ct_parsed *p = &one, *q = &two;
    int32_t changed = 0;
    // p already holds line i when the pair before read it as its second line
    bool ahead = false;
    for (int32_t i = *from; i + 1 < list->nbline && !changed; i++) {
        *from = i > 0 ? i - 1 : 0;
        if (ahead) {
            // The previous round read this line as its second one, so the two records trade places
            // instead of parsing it again.
            ct_parsed *t = p;
            p = q;
            q = t;
        } else {
            ct_parse(script, list->line[i], p);
        }
        ahead = false;
        if (!ct_equal(p->instr, "mov") || p->nb != 2)
            continue;
        ct_expand(script, p);
        ct_parse(script, list->line[i + 1], q);
        ahead = true;
        bool merge = q->nb == 2 && ct_ismergeable(q->instr);
        if (merge)
            ct_expand(script, q);
        // The second line reads what the first one just moved, so it can take the source directly:
        // "mov $d16,5" and "add x,$d16" become "add x,5". The first move is gone afterwards. Names
        // are compared expanded, so a define and its register match.
        if (merge && ct_equal(q->xb, p->xa)) {
            char line[ZO_VUB_NAMESIZE];
            ct_set(line, q->instr, q->a, p->b);
            zo_vub_compilecopy(list->line[i], line);
            ct_remove(list, i + 1);
            changed = 1;
        } else if (ct_isdigit((uint8_t)p->xb[0]) || p->xb[0] == '-') {
            char value[ZO_VUB_NAMESIZE];
            if (ct_equal(q->instr, "not")) {
                zo_str_inttodec(value, ~zo_str_dectoint(p->xb));
            } else if (ct_equal(q->instr, "neg")) {
                // A dot in the text selects float negation. Otherwise the subtraction is done
                // unsigned, so negating -2147483648 wraps to the same value instead of
                // overflowing.
                if (std::strchr(p->xb, '.'))
                    zo_str_floattodec(value, -zo_str_dectofloat(p->xb));
                else
                    zo_str_inttodec(value, (int32_t)(0u - (uint32_t)zo_str_dectoint(p->xb)));
            } else if (ct_equal(q->instr, "sqrt")) {
                zo_str_floattodec(value, std::sqrt(zo_str_dectofloat(p->xb)));
            } else {
                continue;
            }
            char line[ZO_VUB_NAMESIZE];
            ct_set(line, "mov", p->a, value);
            zo_vub_compilecopy(list->line[i], line);
            ct_remove(list, i + 1);
            changed = 1;
        }
    }
    // Reached only when no pair matched, so the last line is in its final form before it is
    // judged.
    if (!changed && !assignment && list->nbline > 0) {
        // the last pair read the last line already
        if (ahead)
            p = q;
        else
            ct_parse(script, list->line[list->nbline - 1], p);
        bool move = ct_equal(p->instr, "mov") && p->nb == 2;
        if (move)
            ct_expand(script, p);
        const char *d = p->xa;
        if (move && (ct_equal(p->xb, "$d0") || ct_equal(p->xb, "$f0") || ct_equal(p->xb, "$a0")) &&
            d[0] == '$' &&
            (d[1] == 'd' || d[1] == 'f' || d[1] == 'a' || d[1] == 'D' || d[1] == 'F' ||
             d[1] == 'A')) {
            // The register number must be all digits and not empty, otherwise n is -1 and the move
            // stays. Only targets 16 to 63 are dropped: "mov $d16,$d0" goes, "mov $d5,$d0" and
            // "mov $d64,$d0" stay.
            int32_t digits = d[2] != 0;
            for (const char *c = d + 2; *c; c++)
                digits &= ct_isdigit((uint8_t)*c);
            int32_t n = digits ? zo_str_dectoint(d + 2) : -1;
            if (n >= 16 && n <= 63) {
                // Dropping the last line creates no new pair, so the next call starts at the end
                // and only repeats this test.
                list->nbline--;
                changed = 1;
                *from = list->nbline > 0 ? list->nbline - 1 : 0;
            }
        }
    }
    return changed;
}

// ---------------------------------------------------------------------------
// Method calls on objects of used classes

static int32_t ct_objectchar(int32_t c)
{
    // A closing square bracket is not in the set, so for "t[1]->f()" the collected object is empty
    // and the arrow is left as it is.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || ct_isdigit(c) || c == '$' ||
           c == ':' || c == '_' || c == '.';
}

// The class type of an object text, or -1.
static int32_t ct_usedclass(const char *object)
{
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    // The whole text is tried first, then the part after its first dot, so "f.list" also finds an
    // object declared as "list". The caller has made sure the table exists.
    int32_t e = zo_stringarray_getstringindex(st->usedclassnames, object);
    if (e < 0) {
        const char *dot = std::strchr(object, '.');
        if (dot)
            e = zo_stringarray_getstringindex(st->usedclassnames, dot + 1);
    }
    return e < 0 ? -1 : zo_stringarray_getuservalue(st->usedclassnames, e);
}

void zo_vub_precompileclasstype(char *line)
{
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    if (!st->usedclassnames || zo_stringarray_getnbstring(st->usedclassnames) == 0 ||
        !st->classtypenames)
        return;
    // One arrow is rewritten per round and the line is scanned again from the start, because the
    // positions have changed. "a->f(b->g())" takes two rounds. The limit ends the work on a line
    // that keeps producing arrows.
    for (int32_t rewrites = 0; rewrites < ZO_VUBCOMPILER_MAXOPERAND; rewrites++) {
        int32_t size = zo_str_getsize(line), found = -1, quote = 0;
        for (int32_t i = 0; i + 1 < size && i < ZO_VUBCOMPILER_MAXOPERAND; i++) {
            int32_t c = (uint8_t)line[i];
            if (quote) {
                if (c == quote)
                    quote = 0;
                continue;
            }
            // Arrows inside quoted text are skipped until the same quote character comes again.
            if (c == '"' || c == '\'') {
                quote = c;
                continue;
            }
            if (c == '-' && line[i + 1] == '>') {
                // collect the object backwards
                int32_t start = i, end = i;
                while (end > 0 && (line[end - 1] == ' ' || line[end - 1] == '\t'))
                    end--;
                start = end;
                while (start > 0 && ct_objectchar((uint8_t)line[start - 1]))
                    start--;
                char object[ZO_VUB_NAMESIZE];
                zo_str_middle(object, line, start, end - start);
                int32_t type = object[0] ? ct_usedclass(object) : -1;
                // An unknown object, or a class number outside the name table, leaves this arrow
                // alone and the scan goes on to the next one.
                if (type < 0 || type >= zo_stringarray_getnbstring(st->classtypenames))
                    continue;
                const char *classname = zo_stringarray_getstring(st->classtypenames, type);
                char out[ZO_VUB_NAMESIZE], rest[ZO_VUB_NAMESIZE];
                zo_str_middle(out, line, 0, start);
                zo_vub_compileappend(out, classname);
                int32_t n = zo_str_getsize(classname);
                // A class name already ending in "_" or ":" is joined directly to the method name.
                if (n > 0 && classname[n - 1] != '_' && classname[n - 1] != ':')
                    zo_vub_compileappend(out, "_");
                zo_vub_compilecopy(rest, line + i + 2);
                const char *paren = std::strchr(rest, '(');
                if (paren) {
                    char method[ZO_VUB_NAMESIZE];
                    // The object becomes the first argument. With class "list", "l->add(5)"
                    // becomes "list_add(l,5)", and "l->clear()" becomes "list_clear(l)" because no
                    // comma is added before a closing bracket. Without a bracket the object text
                    // is not carried over.
                    zo_str_middle(method, rest, 0, (int32_t)(paren - rest) + 1);
                    zo_vub_compileappend(out, method);
                    zo_vub_compileappend(out, object);
                    const char *after = paren + 1;
                    while (*after == ' ' || *after == '\t')
                        after++;
                    if (*after != ')')
                        zo_vub_compileappend(out, ",");
                    zo_vub_compileappend(out, paren + 1);
                } else {
                    zo_vub_compileappend(out, rest);
                }
                // The result replaces the caller's text and can be longer than before, so the
                // buffer behind line needs room for it.
                zo_vub_compilecopy(line, out);
                found = i;
                break;
            }
        }
        if (found < 0)
            return;
    }
}

// ---------------------------------------------------------------------------
// The translator

int32_t zo_vub_lexical(zo_tvub *script, char *line)
{
    char keyword[ZO_VUB_NAMESIZE];
    if (!line)
        return -1;
    // Field 0 is the keyword; a caller that has already read it can go straight to
    // zo_vub_lexicalfield.
    zo_vub_getfield(keyword, line, 0);
    return zo_vub_lexicalfield(script, line, keyword);
}

int32_t zo_vub_lexicalfield(zo_tvub *script, char *line, const char *keyword)
{
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    char symbol[ZO_VUB_NAMESIZE];
    int32_t start = 0;
    // -1 stands for nothing to do here: no line or no symbol in it. Further down, 0 means the line
    // is not a statement or failed, and 1 means lines were pushed.
    if (!line || zo_vub_lexicalskipsymbol(line, &start) < 0)
        return -1;
    if (ct_equal(keyword, "rem"))
        return 0; // a comment is never a statement, whatever brackets it holds
    // Works on the caller's line, so a rewritten method call remains in it even when the answer
    // below is 0.
    zo_vub_precompileclasstype(line);
    if (!ct_isstatement(line))
        return 0;

    zo_tvubcompilelines list = {};
    if (ct_iselseif(keyword) && st->nbif > 0) {
        const zo_tvubcompileif &cell = st->ifstack[st->nbif - 1];
        // The previous branch has to jump to the end, and the label for a failed test has to stand
        // before the lines that compute this condition; otherwise they would not run when the
        // earlier test fails. If the label is already placed, neither line is written again.
        if (!zo_vub_compilelabelplaced(script, cell.next)) {
            ct_labelline(&list, "goto const::label@", cell.end);
            ct_labelline(&list, "label label@", cell.next);
        }
    } else if (ct_equal(keyword, "while")) {
        // The head goes before the lines that compute the condition, so each jump back computes it
        // anew. The number is used but not claimed; zo_vub_compilewhile finds the label placed and
        // takes the same number for the loop.
        ct_labelline(&list, "label label@", st->labelcounter);
    } else if (ct_equal(keyword, "for")) {
        return ct_for(line);
    } else if (ct_equal(keyword, "case")) {
        return ct_case(line);
    }

    zo_vub_lexicalgetsymbol(symbol, line, 0);
    // The type of the first symbol sets the kind for the whole line, with integer where the type
    // is unknown.
    int32_t kind = zo_vub_gettype(script, symbol);
    st->temporary = 1;
    char out[ZO_VUB_NAMESIZE];
    zo_vub_lexicalprocess(script, out, line, kind < 0 ? ZO_VUBCOMPILER_KINDINT : kind, &list);
    // symbols 1 and 2 in one pass; none where the line has fewer
    int32_t pos = 0, second = -1, third = -1;
    if (zo_vub_lexicalskipsymbol(line, &pos) >= 0 &&
        (second = zo_vub_lexicalskipsymbol(line, &pos)) >= 0)
        third = zo_vub_lexicalskipsymbol(line, &pos);
    // True for "x=f()" and "x+=f()". It keeps the peephole pass from dropping the final move,
    // which here stores the value the statement asked for.
    int32_t assignment = second == '=' || third == '=';
    int32_t from = 0;
    // Ends by itself, because each rewrite takes one line out of the list.
    while (ct_peepholeonce(script, &list, assignment, &from))
        ;
    // Read before the list is pushed and freed.
    int32_t result = list.nbline > 0;
    zo_vub_compilelinespush(&list);
    zo_vub_compilelinesfree(&list);
    return result;
}
