-- From 1.8: the default rows of the customer lookups. A new account set has them from its template;
-- an account set made by 1.7 or earlier has none (1.2 and 1.8 created the tables empty). A lookup
-- is filled only where it is empty: one that holds rows is the operator's own list and stays as it is.

INSERT INTO KHBSourece (KHSoureceNo, KHSoureceCode, KHSoureceName, SysFlag)
SELECT d.column1, d.column2, d.column3, 0
FROM (VALUES ('1111000001', '01', '电话营销'),
             ('1111000002', '02', '网络推广'),
             ('1111000003', '03', '客户介绍'),
             ('1111000004', '04', '展会'),
             ('1111000005', '05', '主动上门')) AS d
WHERE NOT EXISTS (SELECT 1 FROM KHBSourece);

INSERT INTO KHBStatus (KHStatusNo, KHStatusCode, KHStatusNAme, SysFlag)
SELECT d.column1, d.column2, d.column3, 0
FROM (VALUES ('1111000001', '01', '潜在客户'),
             ('1111000002', '02', '意向客户'),
             ('1111000003', '03', '成交客户'),
             ('1111000004', '04', '流失客户')) AS d
WHERE NOT EXISTS (SELECT 1 FROM KHBStatus);

INSERT INTO KHBClientKind (ClientKindNo, ClientKindName, SysFlag)
SELECT d.column1, d.column2, 0
FROM (VALUES ('1111000001', '批发客户'),
             ('1111000002', '零售客户'),
             ('1111000003', '企业客户'),
             ('1111000004', '机关事业单位')) AS d
WHERE NOT EXISTS (SELECT 1 FROM KHBClientKind);

INSERT INTO KHBIndustry (IndustryNo, IndustryName, SysFlag)
SELECT d.column1, d.column2, 0
FROM (VALUES ('1111000001', '零售业'),
             ('1111000002', '批发业'),
             ('1111000003', '制造业'),
             ('1111000004', '教育'),
             ('1111000005', '物流运输'),
             ('1111000006', '信息技术')) AS d
WHERE NOT EXISTS (SELECT 1 FROM KHBIndustry);

INSERT INTO KHBCreditLevel (CreditNo, CreaditNAme, SysFlag)
SELECT d.column1, d.column2, 0
FROM (VALUES ('1111000001', '信用优良'),
             ('1111000002', '信用一般'),
             ('1111000003', '信用较差')) AS d
WHERE NOT EXISTS (SELECT 1 FROM KHBCreditLevel);

INSERT INTO KHContactMeans (CMeansNo, CMeansName, SysFlag)
SELECT d.column1, d.column2, 0
FROM (VALUES ('1111000001', '电话'),
             ('1111000002', '传真'),
             ('1111000003', '电子邮件'),
             ('1111000004', '上门拜访'),
             ('1111000005', '短信')) AS d
WHERE NOT EXISTS (SELECT 1 FROM KHContactMeans);

INSERT INTO KHContactKind (CKindNo, CKindNAme, SysFlag)
SELECT d.column1, d.column2, 0
FROM (VALUES ('1111000001', '售前咨询'),
             ('1111000002', '业务洽谈'),
             ('1111000003', '售后服务'),
             ('1111000004', '投诉处理'),
             ('1111000005', '日常问候')) AS d
WHERE NOT EXISTS (SELECT 1 FROM KHContactKind);

INSERT INTO KHBChanceLevel (ChanceLevelNo, ChanceLeveName, SysFlag)
SELECT d.column1, d.column2, 0
FROM (VALUES ('1111000001', '高'),
             ('1111000002', '中'),
             ('1111000003', '低')) AS d
WHERE NOT EXISTS (SELECT 1 FROM KHBChanceLevel);

INSERT INTO KHBInterviewType (InteviewTypeNo, InteviewTypeName, SysFlag)
SELECT d.column1, d.column2, 0
FROM (VALUES ('1111000001', '电话回访'),
             ('1111000002', '上门回访'),
             ('1111000003', '满意度调查')) AS d
WHERE NOT EXISTS (SELECT 1 FROM KHBInterviewType);
