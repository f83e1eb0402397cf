#include "KovraNet.h"

#include <QDateTime>
#include <QHostAddress>
#include <QSslCertificate>
#include <QUrl>
#include <algorithm>
#include <ldap.h>
#include <memory>

namespace {

constexpr int PageSize = 1000;          // what Active Directory gives at most per page
constexpr qint64 AccountDisabled = 0x2; // ACCOUNTDISABLE of userAccountControl

// The library's words for its codes are English: the user reads these.
QString LdapError(int Code) {
  switch (Code) {
  case LDAP_SERVER_DOWN:
    return QStringLiteral("сервер не отвечает");
  case LDAP_TIMEOUT:
    return QStringLiteral("время ожидания истекло");
  case LDAP_CONNECT_ERROR:
    return QStringLiteral("соединение не установлено");
  case LDAP_INVALID_CREDENTIALS:
    return QStringLiteral("неверное имя или пароль");
  case LDAP_CONFIDENTIALITY_REQUIRED:
    return QStringLiteral("сервер требует защищённого соединения");
  case LDAP_STRONG_AUTH_REQUIRED:
    return QStringLiteral("сервер требует более надёжного входа");
  case LDAP_INAPPROPRIATE_AUTH:
    return QStringLiteral("такой вход этой учётной записи не разрешён");
  case LDAP_INSUFFICIENT_ACCESS:
    return QStringLiteral("нет прав на чтение каталога");
  case LDAP_NO_SUCH_OBJECT:
    return QStringLiteral("каталог не найден");
  case LDAP_SIZELIMIT_EXCEEDED:
    return QStringLiteral("сервер ограничил число записей");
  case LDAP_TIMELIMIT_EXCEEDED:
    return QStringLiteral("сервер ограничил время поиска");
  case LDAP_BUSY:
  case LDAP_UNAVAILABLE:
    return QStringLiteral("сервер занят или недоступен");
  case LDAP_AUTH_UNKNOWN:
    return QStringLiteral("способ входа не поддерживается");
  case LDAP_NO_MEMORY:
    return QStringLiteral("не хватило памяти");
  case LDAP_PARAM_ERROR:
  case LDAP_PROTOCOL_ERROR:
    return QStringLiteral("ошибка протокола LDAP");
  default:
    return QStringLiteral("ошибка LDAP %1").arg(Code);
  }
}

// "host", "host:port" or a full address, as an LDAP address.
QString Address(const QString& Server) {
  const QString S = Server.trimmed();
  return S.contains(QStringLiteral("://")) ? S : QStringLiteral("ldap://") + S;
}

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
  void Clear() {
    if (Value.bv_val) ber_memfree(Value.bv_val);
    Value = {0, nullptr};
  }
};

QByteArray FirstRaw(LDAP* L, LDAPMessage* Entry, const char* Attribute) {
  berval** Values = ldap_get_values_len(L, Entry, Attribute);
  if (!Values) return {};
  QByteArray Value;
  if (Values[0]) Value = QByteArray(Values[0]->bv_val, qsizetype(Values[0]->bv_len));
  ldap_value_free_len(Values);
  return Value;
}

QString FirstValue(LDAP* L, LDAPMessage* Entry, const char* Attribute) {
  return QString::fromUtf8(FirstRaw(L, Entry, Attribute));
}

bool IsControl(QChar C) {
  return C.category() == QChar::Other_Control;
}

// The naming context to read: Active Directory names its default one; other
// servers list theirs, and the first is the domain's.
QString NamingContext(LDAP* L, QString& Error) {
  const char* Attributes[] = {"defaultNamingContext", "namingContexts", nullptr};
  LDAPMessage* Raw = nullptr;
  const int Rc =
      ldap_search_ext_s(L, "", LDAP_SCOPE_BASE, "(objectClass=*)", const_cast<char**>(Attributes),
                        0, nullptr, nullptr, nullptr, 0, &Raw);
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

// What the library says of the last failure, beyond its code.
QString Diagnostic(LDAP* L) {
  char* Text = nullptr;
  ldap_get_option(L, LDAP_OPT_DIAGNOSTIC_MESSAGE, &Text);
  const QString R = Text ? QString::fromUtf8(Text).trimmed() : QString();
  if (Text) ldap_memfree(Text);
  return R;
}

// A certificate the system does not trust: named, with the setting that
// points the directory client at the organisation's certification authority.
QString CertificateProblem(const QString& Server, const QString& Detail) {
  return QStringLiteral("контроллер %1 предъявил сертификат, которому этот компьютер не доверяет "
                        "(%2): укажите сертификат центра сертификации организации в параметре "
                        "TLS_CACERT файла /etc/ldap/ldap.conf")
      .arg(Server, Detail);
}

// What is wrong with a server's certificate, asked of the server itself
// after a failed TLS start: the library tells only that the connection
// failed. A second connection that takes any certificate fetches it (and
// nothing else is done on it); empty when that one fails too, that is, when
// the certificate was not the trouble.
QString UntrustedCertificate(const QString& Url, bool StartTls) {
  LDAP* Raw = nullptr;
  if (ldap_initialize(&Raw, Url.toUtf8().constData()) != LDAP_SUCCESS || !Raw) return {};
  TLdapPtr<LDAP> L(Raw);
  const int Version = LDAP_VERSION3, Never = LDAP_OPT_X_TLS_NEVER, Fresh = 0;
  ldap_set_option(Raw, LDAP_OPT_PROTOCOL_VERSION, &Version);
  timeval Connect{5, 0};
  ldap_set_option(Raw, LDAP_OPT_NETWORK_TIMEOUT, &Connect);
  ldap_set_option(Raw, LDAP_OPT_X_TLS_REQUIRE_CERT, &Never);
  ldap_set_option(Raw, LDAP_OPT_X_TLS_NEWCTX, &Fresh);
  if (ldap_connect(Raw) != LDAP_SUCCESS) return {};
  if (StartTls && ldap_start_tls_s(Raw, nullptr, nullptr) != LDAP_SUCCESS) return {};
  berval Der{0, nullptr};
  if (ldap_get_option(Raw, LDAP_OPT_X_TLS_PEERCERT, &Der) != LDAP_OPT_SUCCESS || !Der.bv_val)
    return QStringLiteral("сертификат не прочитан");
  const QSslCertificate C(QByteArray(Der.bv_val, qsizetype(Der.bv_len)), QSsl::Der);
  ber_memfree(Der.bv_val);
  const QDateTime Now = QDateTime::currentDateTimeUtc();
  const QString Host = QUrl(Url).host();
  QStringList Names = C.subjectInfo(QSslCertificate::CommonName);
  for (const QString& N : C.subjectAlternativeNames().values())
    Names << N;
  if (C.expiryDate() < Now)
    return QStringLiteral("срок действия сертификата истёк %1")
        .arg(C.expiryDate().toLocalTime().toString(QStringLiteral("dd.MM.yyyy")));
  if (C.effectiveDate() > Now) return QStringLiteral("сертификат ещё не действует");
  if (C.isSelfSigned()) return QStringLiteral("сертификат подписан самим сервером");
  if (!Names.contains(Host, Qt::CaseInsensitive))
    return QStringLiteral("сертификат выдан на %1, а не на %2")
        .arg(Names.join(QStringLiteral(", ")), Host);
  return QStringLiteral("сертификат выдан центром «%1», которому этот компьютер не доверяет")
      .arg(C.issuerDisplayName());
}

bool StartTls(LDAP* L, const QString& Server, const QString& Url, QString& Error) {
  const int Tls = ldap_start_tls_s(L, nullptr, nullptr);
  if (Tls == LDAP_SUCCESS) return true;
  const QString Certificate = UntrustedCertificate(Url, true);
  Error = !Certificate.isEmpty()
              ? CertificateProblem(Server, Certificate)
              : QStringLiteral("сервер не принял защищённое соединение (StartTLS: %1), а пароль "
                               "открытым текстом не посылается")
                    .arg(LdapError(Tls));
  return false;
}

bool Bind(LDAP* L, const QString& Server, const QString& Url, const TAskDirectoryLogin& AskLogin,
          QString& Error) {
  const bool Ldaps = Url.startsWith(QStringLiteral("ldaps://"), Qt::CaseInsensitive);
  // Inside TLS the ticket signs nothing of its own: a domain controller
  // refuses Kerberos signing on a connection TLS already protects.
  if (Ldaps) ldap_set_option(L, LDAP_OPT_X_SASL_SECPROPS, "maxssf=0");
  // The Kerberos ticket first: nothing to ask, no password on the wire.
  const int Kerberos = ldap_sasl_interactive_bind_s(L, nullptr, "GSSAPI", nullptr, nullptr,
                                                    LDAP_SASL_QUIET, NoInteraction, nullptr);
  if (Kerberos == LDAP_SUCCESS) return true;
  const QString NoTicket = KerberosFailure(Kerberos, Diagnostic(L), Server);
  TDirectoryLogin Login;
  if (!AskLogin || !AskLogin(Server, Login)) {
    Error =
        QStringLiteral("вход в каталог не выполнен (%1; имя и пароль не введены)").arg(NoTicket);
    return false;
  }
  const bool Local = IsLocalServer(Server);
  // A password goes inside TLS; to this computer's own server in the
  // clear only while it takes it so.
  if (!Ldaps && !Local && !StartTls(L, Server, Url, Error)) return false;
  QByteArray Name = Login.BindName.toUtf8(), Password = Login.Password.toUtf8();
  berval Credentials{ber_len_t(Password.size()), Password.data()};
  auto SimpleBind = [&] {
    return ldap_sasl_bind_s(L, Name.constData(), LDAP_SASL_SIMPLE, &Credentials, nullptr, nullptr,
                            nullptr);
  };
  int Rc = SimpleBind();
  bool NoTls = false; // Error says why
  if (!Ldaps && Local && (Rc == LDAP_STRONG_AUTH_REQUIRED || Rc == LDAP_CONFIDENTIALITY_REQUIRED)) {
    NoTls = !StartTls(L, Server, Url, Error);
    if (!NoTls) Rc = SimpleBind();
  }
  Password.fill('\0');
  Login.Password.fill(QChar());
  if (NoTls) return false;
  if (Rc != LDAP_SUCCESS) {
    Error = QStringLiteral("сервер не принял имя и пароль: %1").arg(LdapError(Rc));
    return false;
  }
  return true;
}

} // namespace

QString KerberosFailure(int Code, const QString& Detail, const QString& Server) {
  auto Has = [&](const char* Text) {
    return Detail.contains(QLatin1String(Text), Qt::CaseInsensitive);
  };
  if (Code == LDAP_AUTH_UNKNOWN || Has("no mechanism available") || Has("No worthy mechs"))
    return QStringLiteral("вход по билету Kerberos невозможен: в системе нет модуля SASL GSSAPI "
                          "(установите пакет libsasl2-modules-gssapi-mit)");
  if (Has("No Kerberos credentials") || Has("No credentials cache") || Has("credentials cache") ||
      Has("No credentials were supplied"))
    return QStringLiteral("нет билета Kerberos (получите его командой kinit или входом в домен)");
  if (Has("Ticket expired") || Has("ticket has expired"))
    return QStringLiteral("билет Kerberos просрочен (получите новый командой kinit)");
  if (Has("not found in Kerberos database") || Has("Server not found"))
    return QStringLiteral("служба каталога контроллера %1 не найдена в Kerberos: укажите "
                          "контроллер полным именем, под которым он зарегистрирован в домене")
        .arg(Server);
  if (Has("sign/seal") || Has("00002029") || Code == LDAP_STRONG_AUTH_REQUIRED)
    return QStringLiteral("контроллер не принимает вход по билету Kerberos поверх TLS: укажите "
                          "его без ldaps:// — билет сам защищает соединение");
  return QStringLiteral("вход по билету Kerberos не выполнен: %1").arg(LdapError(Code));
}

QString DirectoryAccountText(const TDirectoryEntry& Entry) {
  // A disabled account (krbtgt, Guest, a person who left) is nobody's card.
  if (Entry.AccountControl.trimmed().toLongLong() & AccountDisabled) return {};
  const QString Name = QString::fromUtf8(Entry.AccountName);
  // The bar parts the list's texts, and a login is typed and shown on one line.
  if (Name.isEmpty() || Name.contains(QLatin1Char('|')) ||
      std::any_of(Name.cbegin(), Name.cend(), IsControl))
    return {};
  QString Full = QString::fromUtf8(Entry.DisplayName);
  if (Full.isEmpty()) Full = QString::fromUtf8(Entry.CommonName);
  std::replace_if(Full.begin(), Full.end(), IsControl, QLatin1Char(' '));
  return Name + QLatin1Char('|') + Full;
}

bool ReadDirectoryAccount(const QString& Text, QString& Login, QString& FullName) {
  const qsizetype Bar = Text.indexOf(QLatin1Char('|'));
  Login = (Bar < 0 ? Text : Text.left(Bar)).toLower();
  FullName = Bar < 0 ? QString() : Text.mid(Bar + 1);
  return !Login.contains(QLatin1Char('$')); // machine and trust accounts
}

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
  if (ldap_initialize(&Raw, Url.toUtf8().constData()) != LDAP_SUCCESS || !Raw)
    return QStringLiteral("неверный адрес контроллера: %1").arg(Server);
  TLdapPtr<LDAP> L(Raw);
  const int Version = LDAP_VERSION3;
  ldap_set_option(Raw, LDAP_OPT_PROTOCOL_VERSION, &Version);
  ldap_set_option(Raw, LDAP_OPT_REFERRALS, LDAP_OPT_OFF);
  timeval Connect{5, 0}, Wait{60, 0};
  ldap_set_option(Raw, LDAP_OPT_NETWORK_TIMEOUT, &Connect);
  ldap_set_option(Raw, LDAP_OPT_TIMEOUT, &Wait);

  // Reached first, so that nobody is asked for a password in vain.
  if (const int Rc = ldap_connect(Raw); Rc != LDAP_SUCCESS) {
    if (Url.startsWith(QStringLiteral("ldaps://"), Qt::CaseInsensitive))
      if (const QString Certificate = UntrustedCertificate(Url, false); !Certificate.isEmpty())
        return CertificateProblem(Server, Certificate);
    return QStringLiteral("контроллер %1 не отвечает: %2").arg(Server, LdapError(Rc));
  }
  QString Error;
  if (!Bind(Raw, Server, Url, AskLogin, Error)) return Error;
  const QString Context = NamingContext(Raw, Error);
  if (Context.isEmpty()) return Error;

  const QByteArray Base = Context.toUtf8();
  const char* Attributes[] = {"sAMAccountName", "displayName", "cn", "userAccountControl", nullptr};
  TCookie Cookie;
  for (;;) {
    LDAPControl* Page = nullptr;
    int Rc = ldap_create_page_control(Raw, PageSize, Cookie.Value.bv_val ? &Cookie.Value : nullptr,
                                      1, &Page);
    if (Rc != LDAP_SUCCESS)
      return QStringLiteral("запрос страницы не составлен: %1").arg(LdapError(Rc));
    TLdapPtr<LDAPControl> PageHolder(Page);
    LDAPControl* Controls[] = {Page, nullptr};
    LDAPMessage* Found = nullptr;
    Rc = ldap_search_ext_s(
        Raw, Base.constData(), LDAP_SCOPE_SUBTREE, "(&(objectClass=user)(sAMAccountName=*))",
        const_cast<char**>(Attributes), 0, Controls, nullptr, nullptr, 0, &Found);
    TLdapPtr<LDAPMessage> Result(Found);
    if (Rc != LDAP_SUCCESS && !Found)
      return QStringLiteral("чтение учётных записей прервано: %1").arg(LdapError(Rc));
    for (LDAPMessage* E = ldap_first_entry(Raw, Found); E; E = ldap_next_entry(Raw, E)) {
      const QString Text =
          DirectoryAccountText({FirstRaw(Raw, E, "sAMAccountName"), FirstRaw(Raw, E, "displayName"),
                                FirstRaw(Raw, E, "cn"), FirstRaw(Raw, E, "userAccountControl")});
      if (!Text.isEmpty()) List.append(Text);
    }
    int Code = LDAP_SUCCESS;
    LDAPControl** Returned = nullptr;
    Rc = ldap_parse_result(Raw, Found, &Code, nullptr, nullptr, nullptr, &Returned, 0);
    TLdapPtr<LDAPControl*> ReturnedHolder(Returned);
    if (Rc != LDAP_SUCCESS || Code != LDAP_SUCCESS)
      return QStringLiteral("чтение учётных записей прервано: %1")
          .arg(LdapError(Rc != LDAP_SUCCESS ? Rc : Code));
    LDAPControl* Response = ldap_control_find(LDAP_CONTROL_PAGEDRESULTS, Returned, nullptr);
    if (!Response) return {}; // a server without pages sent everything at once
    ber_int_t Estimate = 0;
    Cookie.Clear();
    if (ldap_parse_pageresponse_control(Raw, Response, &Estimate, &Cookie.Value) != LDAP_SUCCESS)
      return QStringLiteral("ответ сервера о страницах не разобран");
    if (Cookie.Value.bv_len == 0) return {}; // the last page
  }
}
