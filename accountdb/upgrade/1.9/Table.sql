-- From 1.8: the default rows of the customer lookups. A new account set has them from its template;
-- an account set made by 1.7 or earlier has none (1.2 and 1.8 created the tables empty). A default
-- row is added only where the account set holds no row with its key, its name or its code, so that
-- the operator's own rows stay as they are and no unique column is broken.

INSERT INTO KHBSourece (KHSoureceNo, KHSoureceCode, KHSoureceName, SysFlag)
SELECT d.column1, d.column2, d.column3, 0
FROM (VALUES ('1111000001', '01', '电话营销'),
             ('1111000002', '02', '网络推广'),
             ('1111000003', '03', '客户介绍'),
             ('1111000004', '04', '展会'),
             ('1111000005', '05', '主动上门')) AS d
WHERE NOT EXISTS (SELECT 1 FROM KHBSourece t WHERE t.KHSoureceNo=d.column1 OR t.KHSoureceCode=d.column2 OR t.KHSoureceName=d.column3);

INSERT INTO KHBStatus (KHStatusNo, KHStatusCode, KHStatusNAme, SysFlag)
SELECT d.column1, d.column2, d.column3, 0
FROM (VALUES ('1111000001', '01', '潜在客户'),
             ('1111000002', '02', '意向客户'),
             ('1111000003', '03', '成交客户'),
             ('1111000004', '04', '流失客户')) AS d
WHERE NOT EXISTS (SELECT 1 FROM KHBStatus t WHERE t.KHStatusNo=d.column1 OR t.KHStatusCode=d.column2 OR t.KHStatusNAme=d.column3);

INSERT INTO KHBClientKind (ClientKindNo, ClientKindName, SysFlag)
SELECT d.column1, d.column2, 0
FROM (VALUES ('1111000001', '批发客户'),
             ('1111000002', '零售客户'),
             ('1111000003', '企业客户'),
             ('1111000004', '机关事业单位')) AS d
WHERE NOT EXISTS (SELECT 1 FROM KHBClientKind t WHERE t.ClientKindNo=d.column1 OR t.ClientKindName=d.column2);

INSERT INTO KHBIndustry (IndustryNo, IndustryName, SysFlag)
SELECT d.column1, d.column2, 0
FROM (VALUES ('1111000001', '零售业'),
             ('1111000002', '批发业'),
             ('1111000003', '制造业'),
             ('1111000004', '教育'),
             ('1111000005', '物流运输'),
             ('1111000006', '信息技术')) AS d
WHERE NOT EXISTS (SELECT 1 FROM KHBIndustry t WHERE t.IndustryNo=d.column1 OR t.IndustryName=d.column2);

INSERT INTO KHBCreditLevel (CreditNo, CreaditNAme, SysFlag)
SELECT d.column1, d.column2, 0
FROM (VALUES ('1111000001', '信用优良'),
             ('1111000002', '信用一般'),
             ('1111000003', '信用较差')) AS d
WHERE NOT EXISTS (SELECT 1 FROM KHBCreditLevel t WHERE t.CreditNo=d.column1 OR t.CreaditNAme=d.column2);

INSERT INTO KHContactMeans (CMeansNo, CMeansName, SysFlag)
SELECT d.column1, d.column2, 0
FROM (VALUES ('1111000001', '电话'),
             ('1111000002', '传真'),
             ('1111000003', '电子邮件'),
             ('1111000004', '上门拜访'),
             ('1111000005', '短信')) AS d
WHERE NOT EXISTS (SELECT 1 FROM KHContactMeans t WHERE t.CMeansNo=d.column1 OR t.CMeansName=d.column2);

INSERT INTO KHContactKind (CKindNo, CKindNAme, SysFlag)
SELECT d.column1, d.column2, 0
FROM (VALUES ('1111000001', '售前咨询'),
             ('1111000002', '业务洽谈'),
             ('1111000003', '售后服务'),
             ('1111000004', '投诉处理'),
             ('1111000005', '日常问候')) AS d
WHERE NOT EXISTS (SELECT 1 FROM KHContactKind t WHERE t.CKindNo=d.column1 OR t.CKindNAme=d.column2);

INSERT INTO KHBChanceLevel (ChanceLevelNo, ChanceLeveName, SysFlag)
SELECT d.column1, d.column2, 0
FROM (VALUES ('1111000001', '高'),
             ('1111000002', '中'),
             ('1111000003', '低')) AS d
WHERE NOT EXISTS (SELECT 1 FROM KHBChanceLevel t WHERE t.ChanceLevelNo=d.column1 OR t.ChanceLeveName=d.column2);

INSERT INTO KHBInterviewType (InteviewTypeNo, InteviewTypeName, SysFlag)
SELECT d.column1, d.column2, 0
FROM (VALUES ('1111000001', '电话回访'),
             ('1111000002', '上门回访'),
             ('1111000003', '满意度调查')) AS d
WHERE NOT EXISTS (SELECT 1 FROM KHBInterviewType t WHERE t.InteviewTypeNo=d.column1 OR t.InteviewTypeName=d.column2);
