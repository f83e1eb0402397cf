/*
 * Reads the user accounts of a directory server over LDAP into a list of "account|full name"
 * lines. EnumDomainUsers connects, has Bind log in by Kerberos ticket or by name and password,
 * asks NamingContext where to search, and then fetches the accounts page by page. An empty result
 * means success; otherwise it is the error text in Russian. Lines are appended as pages arrive, so
 * after an error the list may hold a part of the accounts. What the library allocates is released
 * by the small owner types below on each way out.
 */
#include "KovraNet.h"

#include <QHostAddress>
#include <QUrl>
#include <ldap.h>
#include <memory>

namespace {

constexpr int PageSize = 1000; // what Active Directory gives at most per page

QString LdapError(int Code) {
  return QString::fromUtf8(ldap_err2string(Code));
}

// "host", "host:port" or a full address, as an LDAP address.
QString Address(const QString& Server) {
  const QString S = Server.trimmed();
  return S.contains(QStringLiteral("://")) ? S : QStringLiteral("ldap://") + S;
}

// The pointer type picks the release call: a single control and a null-terminated array of
// controls need different ones. The smart pointer does not call it for null.
struct TLdapFree {
  void operator()(LDAP* L) const { ldap_unbind_ext_s(L, nullptr, nullptr); }
  void operator()(LDAPMessage* M) const { ldap_msgfree(M); }
  void operator()(LDAPControl* C) const { ldap_control_free(C); }
  void operator()(LDAPControl** C) const { ldap_controls_free(C); }
};
template <typename T> using TLdapPtr = std::unique_ptr<T, TLdapFree>;

// SASL GSSAPI needs no answers from the user: the ticket says who binds, and
// the quiet flag lets the library take its defaults.
int NoInteraction(LDAP*, unsigned, void*, void*) {
  return LDAP_SUCCESS;
}

// The server's mark of the next page, freed by the library that made it.
struct TCookie {
  berval Value{0, nullptr};
  ~TCookie() { Clear(); }
  // The value is reset after it is freed, so that clearing again, or the destructor, does not free
  // it twice.
  void Clear() {
    if (Value.bv_val) ber_memfree(Value.bv_val);
    Value = {0, nullptr};
  }
};

// Gives the first value as text, or an empty text when the entry lacks the attribute. The length
// comes from the value itself, and the text is copied before the values are freed.
QString FirstValue(LDAP* L, LDAPMessage* Entry, const char* Attribute) {
  berval** Values = ldap_get_values_len(L, Entry, Attribute);
  if (!Values) return {};
  const QString Text =
      Values[0] ? QString::fromUtf8(Values[0]->bv_val, qsizetype(Values[0]->bv_len)) : QString();
  ldap_value_free_len(Values);
  return Text;
}

// The naming context to read: Active Directory names its default one; other
// servers list theirs, and the first is the domain's.
QString NamingContext(LDAP* L, QString& Error) {
  const char* Attributes[] = {"defaultNamingContext", "namingContexts", nullptr};
  LDAPMessage* Raw = nullptr;
  // An empty base with the base scope reads the server's root entry, which describes the server
  // itself.
  const int Rc = ldap_search_ext_s(L, "", LDAP_SCOPE_BASE, "(objectClass=*)",
                                   const_cast<char**>(Attributes), 0, nullptr, nullptr, nullptr,
                                   0, &Raw);
  // Held before the code is looked at, because a failed search may also leave a message to free.
  TLdapPtr<LDAPMessage> Result(Raw);
  LDAPMessage* Entry = Rc == LDAP_SUCCESS ? ldap_first_entry(L, Raw) : nullptr;
  if (!Entry) {
    Error = QStringLiteral("корневая запись сервера не прочитана: %1").arg(LdapError(Rc));
    return {};
  }
  QString Context = FirstValue(L, Entry, "defaultNamingContext");
  if (Context.isEmpty()) Context = FirstValue(L, Entry, "namingContexts");
  if (Context.isEmpty()) Error = QStringLiteral("сервер не называет своего каталога");
  return Context;
}

// Tries the ticket, then asks for a login, then secures the connection, then sends the password.
// The order matters: StartTLS has to come before the simple bind, which carries the password as it
// is. Error is set whenever the result is false.
bool Bind(LDAP* L, const QString& Server, const QString& Url,
          const TAskDirectoryLogin& AskLogin, QString& Error) {
  // The Kerberos ticket first: nothing to ask, no password on the wire.
  if (ldap_sasl_interactive_bind_s(L, nullptr, "GSSAPI", nullptr, nullptr, LDAP_SASL_QUIET,
                                   NoInteraction, nullptr) == LDAP_SUCCESS)
    return true;
  TDirectoryLogin Login;
  // No asking function at all counts the same as a person who declined.
  if (!AskLogin || !AskLogin(Server, Login)) {
    Error = QStringLiteral("вход в каталог не выполнен (нет билета Kerberos, имя и пароль не "
                           "введены)");
    return false;
  }
  // An ldaps address is encrypted from the start, and a loopback server is reached without leaving
  // the computer; every other address must accept StartTLS first.
  if (!Url.startsWith(QStringLiteral("ldaps://"), Qt::CaseInsensitive) &&
      !IsLocalServer(Server)) {
    const int Tls = ldap_start_tls_s(L, nullptr, nullptr);
    if (Tls != LDAP_SUCCESS) {
      Error = QStringLiteral("сервер не принял защищённое соединение (StartTLS: %1), а пароль "
                             "открытым текстом не посылается")
                  .arg(LdapError(Tls));
      return false;
    }
  }
  QByteArray Name = Login.BindName.toUtf8(), Password = Login.Password.toUtf8();
  // Points into Password's own buffer, so Password must stay unchanged until the bind has
  // returned.
  berval Credentials{ber_len_t(Password.size()), Password.data()};
  const int Rc = ldap_sasl_bind_s(L, Name.constData(), LDAP_SASL_SIMPLE, &Credentials, nullptr,
                                  nullptr, nullptr);
  // Overwritten before the result is examined, so success and refusal both pass through here.
  Password.fill('\0');
  Login.Password.fill(QChar());
  if (Rc != LDAP_SUCCESS) {
    Error = QStringLiteral("сервер не принял имя и пароль: %1").arg(LdapError(Rc));
    return false;
  }
  return true;
}

} // namespace

bool IsLocalServer(const QString& Server) {
  const QString S = Server.trimmed();
  QUrl Url(S.contains(QStringLiteral("://")) ? S : QStringLiteral("ldap://") + S);
  const QString Host = Url.host();
  if (Host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0) return true;
  const QHostAddress A(Host);
  return !A.isNull() && A.isLoopback();
}

QString EnumDomainUsers(QStringList& List, const QString& Server,
                        const TAskDirectoryLogin& AskLogin) {
  const QString Url = Address(Server);
  LDAP* Raw = nullptr;
  // Only the address is checked here; the connection is opened further down.
  if (ldap_initialize(&Raw, Url.toUtf8().constData()) != LDAP_SUCCESS || !Raw)
    return QStringLiteral("неверный адрес контроллера: %1").arg(Server);
  // Declared before the cookie and the messages, so the connection is closed after they are
  // released.
  TLdapPtr<LDAP> L(Raw);
  const int Version = LDAP_VERSION3;
  // SASL, StartTLS and the paging control all belong to version 3 of the protocol.
  ldap_set_option(Raw, LDAP_OPT_PROTOCOL_VERSION, &Version);
  // Otherwise the library would by itself go on to other servers that the answer refers to.
  ldap_set_option(Raw, LDAP_OPT_REFERRALS, LDAP_OPT_OFF);
  // Five seconds to connect, sixty to wait for an answer.
  timeval Connect{5, 0}, Wait{60, 0};
  ldap_set_option(Raw, LDAP_OPT_NETWORK_TIMEOUT, &Connect);
  ldap_set_option(Raw, LDAP_OPT_TIMEOUT, &Wait);

  // Reached first, so that nobody is asked for a password in vain.
  if (const int Rc = ldap_connect(Raw); Rc != LDAP_SUCCESS)
    return QStringLiteral("контроллер %1 не отвечает: %2").arg(Server, LdapError(Rc));
  QString Error;
  if (!Bind(Raw, Server, Url, AskLogin, Error)) return Error;
  const QString Context = NamingContext(Raw, Error);
  if (Context.isEmpty()) return Error;

  const QByteArray Base = Context.toUtf8();
  const char* Attributes[] = {"sAMAccountName", "displayName", "cn", nullptr};
  TCookie Cookie;
  // One round per page. The first sends no cookie; each later one sends back the cookie of the
  // page before.
  for (;;) {
    LDAPControl* Page = nullptr;
    int Rc = ldap_create_page_control(Raw, PageSize, Cookie.Value.bv_val ? &Cookie.Value : nullptr,
                                      1, &Page);
    if (Rc != LDAP_SUCCESS) return QStringLiteral("запрос страницы не составлен: %1").arg(LdapError(Rc));
    TLdapPtr<LDAPControl> PageHolder(Page);
    LDAPControl* Controls[] = {Page, nullptr};
    LDAPMessage* Found = nullptr;
    Rc = ldap_search_ext_s(Raw, Base.constData(), LDAP_SCOPE_SUBTREE,
                           "(&(objectClass=user)(sAMAccountName=*))",
                           const_cast<char**>(Attributes), 0, Controls, nullptr, nullptr, 0,
                           &Found);
    TLdapPtr<LDAPMessage> Result(Found);
    // With a message in hand the code goes on even after a failure: the entries that did arrive
    // are taken, and the server's code is reported below.
    if (Rc != LDAP_SUCCESS && !Found)
      return QStringLiteral("чтение учётных записей прервано: %1").arg(LdapError(Rc));
    for (LDAPMessage* E = ldap_first_entry(Raw, Found); E; E = ldap_next_entry(Raw, E)) {
      QString Full = FirstValue(Raw, E, "displayName");
      if (Full.isEmpty()) Full = FirstValue(Raw, E, "cn");
      // "user1|User One"; an account with neither name ends in the bar.
      List.append(FirstValue(Raw, E, "sAMAccountName") + QLatin1Char('|') + Full);
    }
    int Code = LDAP_SUCCESS;
    LDAPControl** Returned = nullptr;
    // The last argument, 0, leaves the message to Result; freeing it here as well would release it
    // twice.
    Rc = ldap_parse_result(Raw, Found, &Code, nullptr, nullptr, nullptr, &Returned, 0);
    TLdapPtr<LDAPControl*> ReturnedHolder(Returned);
    // Rc tells whether the answer could be parsed, Code what the server said of the search; the
    // first failure of the two is reported.
    if (Rc != LDAP_SUCCESS || Code != LDAP_SUCCESS)
      return QStringLiteral("чтение учётных записей прервано: %1")
          .arg(LdapError(Rc != LDAP_SUCCESS ? Rc : Code));
    LDAPControl* Response =
        ldap_control_find(LDAP_CONTROL_PAGEDRESULTS, Returned, nullptr);
    if (!Response) return {}; // a server without pages sent everything at once
    ber_int_t Estimate = 0;
    // The old cookie is already encoded in this round's request, and it must be freed before the
    // parser stores a new one over it.
    Cookie.Clear();
    if (ldap_parse_pageresponse_control(Raw, Response, &Estimate, &Cookie.Value) != LDAP_SUCCESS)
      return QStringLiteral("ответ сервера о страницах не разобран");
    if (Cookie.Value.bv_len == 0) return {}; // the last page
  }
}
